#include "foundation/string.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Smallest capacity of a string made empty or from text, and the smallest step
// by which a buffer grows.
constexpr uint32_t kMinCapacity = 20;
constexpr uint32_t kGrowStep = 20;

// What a string without a buffer (failed construction) reads as.
char g_noCharacters[1] = {0};

unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

int CompareBytes(const char* a, uint32_t aLength, const char* b, uint32_t bLength, bool fold) {
  uint32_t n = std::min(aLength, bLength);
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (fold) {
      x = Fold(x);
      y = Fold(y);
    }
    if (x != y) return x < y ? 1 : -1;
  }
  if (aLength == bLength) return 0;
  return aLength < bLength ? 1 : -1;
}

uint32_t TextLength(const char* text) {
  return text ? static_cast<uint32_t>(std::strlen(text)) : 0;
}

// Capacity after growing a buffer of `capacity` bytes to hold `need`; 0 when
// that does not fit the 32-bit size.
uint64_t GrownCapacity(uint32_t capacity, uint64_t need) {
  if (need <= capacity) return capacity;
  uint64_t grown = uint64_t{capacity} + std::max<uint64_t>(kGrowStep, need - capacity);
  return grown > UINT32_MAX ? 0 : grown;
}

}  // namespace

CQXF_String::CQXF_String() { AssignBytes(nullptr, 0); }

CQXF_String::CQXF_String(const char* text) { AssignBytes(text, TextLength(text)); }

CQXF_String::CQXF_String(const char* data, uint32_t length) { AssignBytes(data, length); }

CQXF_String::CQXF_String(const CQXF_String& other) : CQXF_FrameWork() { Assign(other); }

CQXF_String& CQXF_String::Assign(const CQXF_String& other) {
  if (&other == this) return *this;
  ClearError();
  if (other.GetCapacity() == 0) {
    if (AssignBytes(nullptr, 0)) m_tag = other.m_tag;
    return *this;
  }
  CQXF_Mem block(other.GetCapacity());
  if (block.HasError()) {
    CopyError(block);
    return *this;
  }
  block.CopyFrom(other.m_buffer, 0, 0);
  m_buffer.Swap(block);
  m_length = other.m_length;
  m_tag = other.m_tag;
  return *this;
}

CQXF_String& CQXF_String::Assign(const char* text) {
  AssignBytes(text, TextLength(text));
  return *this;
}

bool CQXF_String::AssignBytes(const char* data, uint32_t length) {
  ClearError();
  if (length == UINT32_MAX) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  CQXF_Mem block;
  if (!block.AllocZero(std::max(length + 1, kMinCapacity))) {
    CopyError(block);
    return false;
  }
  // The text may lie in this string's own buffer, which is still intact here.
  if (length != 0) std::memcpy(block.GetData(), data, length);
  m_buffer.Swap(block);
  m_length = length;
  return true;
}

char* CQXF_String::GetBuffer() { return GetCapacity() ? Data() : g_noCharacters; }

const char* CQXF_String::GetBuffer() const { return GetCapacity() ? Data() : g_noCharacters; }

int8_t CQXF_String::GetAt(uint32_t pos) const {
  return pos < m_length ? static_cast<int8_t>(Data()[pos]) : 0;
}

bool CQXF_String::Grow(uint64_t need) {
  uint64_t capacity = GrownCapacity(GetCapacity(), need);
  if (capacity == 0) {
    SetError(qxerr::kOutOfMemory);
    return false;
  }
  if (capacity == GetCapacity()) return true;
  if (!m_buffer.Resize(static_cast<uint32_t>(capacity))) {
    CopyError(m_buffer);
    return false;
  }
  return true;
}

char* CQXF_String::SetLength(uint32_t n) {
  ClearError();
  if (!Grow(uint64_t{n} + 1)) return nullptr;
  m_buffer.Fill(' ');
  Data()[n] = 0;
  m_length = n;
  return Data();
}

char* CQXF_String::AppendBytes(const char* data, uint32_t length) {
  ClearError();
  // Appending a piece of this very string: remember where it lies, since growing
  // moves the buffer.
  const char* begin = Data();
  bool inside = length != 0 && begin && std::greater_equal<const char*>()(data, begin) &&
                std::less<const char*>()(data, begin + GetCapacity());
  uint32_t offset = inside ? static_cast<uint32_t>(data - begin) : 0;
  if (!Grow(uint64_t{m_length} + length + 1)) return nullptr;
  if (inside) data = Data() + offset;
  if (length != 0) std::memmove(Data() + m_length, data, length);
  m_length += length;
  Data()[m_length] = 0;
  return Data();
}

char* CQXF_String::Append(const CQXF_String& other) {
  return AppendBytes(other.GetBuffer(), other.m_length);
}

char* CQXF_String::Append(const char* text) { return AppendBytes(text, TextLength(text)); }

char* CQXF_String::Append(const char* data, uint32_t length) { return AppendBytes(data, length); }

char* CQXF_String::AppendSeparator() { return AppendBytes(">", 1); }

bool CQXF_String::Reserve(uint32_t n) {
  ClearError();
  return Grow(uint64_t{n} + 1);
}

int CQXF_String::Compare(const CQXF_String& other) const {
  return CompareBytes(GetBuffer(), m_length, other.GetBuffer(), other.m_length, false);
}

int CQXF_String::Compare(const char* text) const {
  return CompareBytes(GetBuffer(), m_length, text, TextLength(text), false);
}

int CQXF_String::CompareNoCase(const CQXF_String& other) const {
  return CompareBytes(GetBuffer(), m_length, other.GetBuffer(), other.m_length, true);
}

int CQXF_String::CompareNoCase(const char* text) const {
  return CompareBytes(GetBuffer(), m_length, text, TextLength(text), true);
}

CQXF_String CQXF_String::Left(uint32_t n) const {
  return CQXF_String(GetBuffer(), std::min(n, m_length));
}

CQXF_String CQXF_String::Right(uint32_t n) const {
  uint32_t count = std::min(n, m_length);
  return CQXF_String(GetBuffer() + (m_length - count), count);
}

CQXF_String CQXF_String::Mid(uint32_t start, uint32_t n) const {
  start = std::min(start, m_length);
  return CQXF_String(GetBuffer() + start, std::min(n, m_length - start));
}

char* CQXF_String::Reverse() {
  ClearError();
  std::reverse(GetBuffer(), GetBuffer() + m_length);
  return GetBuffer();
}

char* CQXF_String::Insert(uint32_t pos, const CQXF_String& other) {
  return InsertBytes(pos, other.GetBuffer(), other.m_length);
}

char* CQXF_String::Insert(uint32_t pos, char c) { return InsertBytes(pos, &c, 1); }

char* CQXF_String::InsertBytes(uint32_t pos, const char* data, uint32_t inserted) {
  ClearError();
  uint64_t length = uint64_t{inserted} + std::max(pos, m_length);
  // The buffer is replaced by the one a string of that many blanks would have.
  uint64_t capacity = GrownCapacity(kMinCapacity, length + 1);
  CQXF_Mem block;
  if (capacity == 0 || !block.Alloc(static_cast<uint32_t>(capacity))) {
    SetError(qxerr::kOutOfMemory);
    return nullptr;
  }
  block.Fill(' ');
  char* target = reinterpret_cast<char*>(block.GetData());
  uint32_t kept = std::min(pos, m_length);
  std::memcpy(target, GetBuffer(), kept);
  std::memcpy(target + pos, data, inserted);
  std::memcpy(target + kept + inserted, GetBuffer() + kept, m_length - kept);
  target[length] = 0;
  m_buffer.Swap(block);
  m_length = static_cast<uint32_t>(length);
  return Data();
}

char* CQXF_String::Delete(uint32_t pos, uint32_t count) {
  ClearError();
  if (count == 0 || pos >= m_length) return GetBuffer();
  uint32_t removed = std::min(count, m_length - pos);
  // Moves the tail together with its NUL.
  std::memmove(Data() + pos, Data() + pos + removed, m_length - pos - removed + 1);
  m_length -= removed;
  return Data();
}

int32_t CQXF_String::Find(const CQXF_String& pattern, int32_t start, bool forward) const {
  return FindBytes(pattern.GetBuffer(), pattern.m_length, start, forward);
}

int32_t CQXF_String::Find(const char* pattern, int32_t start, bool forward) const {
  return FindBytes(pattern ? pattern : "", TextLength(pattern), start, forward);
}

int32_t CQXF_String::FindBytes(const char* wanted, uint32_t wantedLength, int32_t start,
                               bool forward) const {
  const char* text = GetBuffer();
  int64_t length = m_length;
  int64_t patternLength = wantedLength;
  if (start < 0 || start >= length) return -1;
  if (forward) {
    for (int64_t at = start; at + patternLength <= length; ++at)
      if (std::memcmp(text + at, wanted, patternLength) == 0) return static_cast<int32_t>(at);
    return -1;
  }
  // Searching the reversed text from `start` is searching the text backwards
  // from `start` characters before its end; the answer counts from the end.
  for (int64_t at = length - start - patternLength; at >= 0; --at)
    if (std::memcmp(text + at, wanted, patternLength) == 0)
      return static_cast<int32_t>(length - patternLength - at);
  return -1;
}

char* CQXF_String::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* result = FormatArgs(format, args);
  va_end(args);
  return result;
}

char* CQXF_String::FormatArgs(const char* format, va_list args) {
  ClearError();
  va_list measure;
  va_copy(measure, args);
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) {
    SetError(qxerr::kInvalidArgument);
    return nullptr;
  }
  // Formatted aside and swapped in: an argument may be this string's own text.
  uint64_t capacity = GrownCapacity(std::max(GetCapacity(), kMinCapacity), uint64_t(length) + 1);
  CQXF_Mem block;
  if (capacity == 0 || !block.Alloc(static_cast<uint32_t>(capacity))) {
    SetError(qxerr::kOutOfMemory);
    return nullptr;
  }
  block.Fill(' ');
  std::vsnprintf(reinterpret_cast<char*>(block.GetData()), static_cast<size_t>(length) + 1, format,
                 args);
  m_buffer.Swap(block);
  m_length = static_cast<uint32_t>(length);
  return Data();
}

CQXF_String operator+(const CQXF_String& string, const char* text) {
  CQXF_String result(string);
  result.Append(text);
  return result;
}

CQXF_String operator+(const char* text, const CQXF_String& string) {
  CQXF_String result(text);
  result.Append(string);
  return result;
}

CQXF_String operator+(const CQXF_String& string, const CQXF_String& other) {
  CQXF_String result(string);
  result.Append(other);
  return result;
}

CQXF_String operator+(const CQXF_String& string, qxf::SeparatorTag) {
  CQXF_String result(string);
  result.AppendSeparator();
  return result;
}
