#pragma once
#include <cstdarg>
#include <cstdint>

#include "foundation/framework.h"
#include "foundation/mem.h"

// The formatting is the C99 one on every build (mingw's own stdio on Windows,
// not msvcrt's), so the compiler checks the arguments against that.
#if defined(__MINGW32__)
#define QXF_PRINTF_FORMAT(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define QXF_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define QXF_PRINTF_FORMAT(f, a)
#endif

// Marks the path separator ">" in a concatenation: `path + qxf::kSeparator`
// builds the prefix shared by all children of a path.
namespace qxf {
struct SeparatorTag {};
inline constexpr SeparatorTag kSeparator{};
}  // namespace qxf

// A counted, NUL-terminated single-byte string. Its buffer grows by at least
// 20 bytes at a time, so that building a path name by name costs few
// reallocations, and it carries a 32-bit tag (the string array keeps a number
// per entry in it). Compare answers +1 when this string sorts BEFORE the other:
// the reverse of strcmp, and what the sorted path index is built on.
//
// The length, not the first NUL, counts: raw bytes copied in may hold NULs.
// A string whose construction could not allocate has code 17 and no buffer;
// it reads as empty and becomes usable again with the next operation that
// succeeds in allocating.
class CQXF_String : public CQXF_FrameWork {
public:
  CQXF_String();
  // Implicit on purpose: paths and names are passed as text everywhere.
  CQXF_String(const char* text);
  CQXF_String(const CQXF_String& other);
  ~CQXF_String() override = default;

  CQXF_String& operator=(const CQXF_String& other) { return Assign(other); }
  CQXF_String& operator=(const char* text) { return Assign(text); }

  // Copies capacity, whole buffer, length and tag.
  CQXF_String& Assign(const CQXF_String& other);
  // Keeps the tag. On failure (code 17) the old contents stay.
  CQXF_String& Assign(const char* text);

  uint32_t GetLength() const { return m_length; }
  uint32_t GetCapacity() const { return m_buffer.GetSize(); }
  char* GetBuffer();
  const char* GetBuffer() const;
  bool IsEmpty() const { return m_length == 0; }
  int8_t GetAt(uint32_t pos) const;

  // The result is n blanks: the previous contents are always lost. Readers of
  // raw bytes call this first and copy over the blanks.
  char* SetLength(uint32_t n);
  char* Append(const CQXF_String& other);
  char* Append(const char* text);
  // The bytes [data, data + length), NULs among them too.
  char* Append(const char* data, uint32_t length);
  char* AppendSeparator();
  // Room for a length of n, so that appending up to it allocates nothing;
  // the contents stay. A string grows by little at a time otherwise, which
  // suits names and paths but not a text built a line at a time.
  bool Reserve(uint32_t n);

  // +1: this sorts before the other; -1: after; 0: equal. Bytes are unsigned.
  int Compare(const CQXF_String& other) const;
  int Compare(const char* text) const;
  // Folds only a to z, so an underscore sorts after every letter.
  int CompareNoCase(const CQXF_String& other) const;
  int CompareNoCase(const char* text) const;

  CQXF_String Left(uint32_t n) const;
  CQXF_String Right(uint32_t n) const;
  // A start beyond the length is taken as the length: the result is empty.
  CQXF_String Mid(uint32_t start, uint32_t n) const;

  char* Reverse();
  // A position beyond the length pads with blanks up to it.
  char* Insert(uint32_t pos, const CQXF_String& other);
  char* Insert(uint32_t pos, char c);
  char* Delete(uint32_t pos, uint32_t count);

  // Forward: index of the first occurrence at or after start. Backward: the
  // number of characters after the last occurrence, searching the reversed text
  // from start (how paths are split at their last ">"). -1 when not found, and
  // when start is negative or not below the length.
  int32_t Find(const CQXF_String& pattern, int32_t start = 0, bool forward = true) const;
  int32_t Find(const char* pattern, int32_t start = 0, bool forward = true) const;

  // printf-style. The arguments may point into this string itself. A format
  // the C runtime rejects fails with code 1 and leaves the contents.
  char* Format(const char* format, ...) QXF_PRINTF_FORMAT(2, 3);
  char* FormatArgs(const char* format, va_list args) QXF_PRINTF_FORMAT(2, 0);

  uint32_t GetTag() const { return m_tag; }
  void SetTag(uint32_t tag) { m_tag = tag; }

private:
  CQXF_String(const char* data, uint32_t length);
  bool AssignBytes(const char* data, uint32_t length);
  bool Grow(uint64_t need);
  int32_t FindBytes(const char* pattern, uint32_t patternLength, int32_t start, bool forward) const;
  char* AppendBytes(const char* data, uint32_t length);
  char* InsertBytes(uint32_t pos, const char* data, uint32_t length);
  char* Data() { return reinterpret_cast<char*>(m_buffer.GetData()); }
  const char* Data() const { return reinterpret_cast<const char*>(m_buffer.GetData()); }

  uint32_t m_tag = 0;
  CQXF_Mem m_buffer;
  uint32_t m_length = 0;
};

CQXF_String operator+(const CQXF_String& string, const char* text);
CQXF_String operator+(const char* text, const CQXF_String& string);
CQXF_String operator+(const CQXF_String& string, const CQXF_String& other);
CQXF_String operator+(const CQXF_String& string, qxf::SeparatorTag);
