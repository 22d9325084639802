// Linked into the shipped Windows programs only, which are built without
// exceptions. The C++ runtime's own versions of what follows throw: each
// throw pulls in the exception classes, their strings, the unwinder with its
// tables and the thread library under it, several times the size of the
// program's own code, for errors that it cannot catch anyway. The framework
// takes its memory from qxf::Allocate and reports a failure itself; what is
// left to end here is a standard container that cannot grow or is misused,
// and ending at once is all a program without exceptions can do then.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <zlib.h>

#include "installer/bitwise_crc32.h"

namespace {

[[noreturn]] void End() { std::abort(); }

void* AllocateOrEnd(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) End();
  return block;
}

}  // namespace

// The default terminate handler would print the exception's demangled type
// and so link the whole name demangler.
namespace __gnu_cxx {
void __verbose_terminate_handler() { End(); }
}  // namespace __gnu_cxx

// Every throw helper of the runtime's one object file that holds them: all of
// them, or the linker takes that file too and the names clash.
namespace std {
void __throw_bad_exception() { End(); }
void __throw_bad_alloc() { End(); }
void __throw_bad_array_new_length() { End(); }
void __throw_bad_cast() { End(); }
void __throw_bad_typeid() { End(); }
void __throw_logic_error(const char*) { End(); }
void __throw_domain_error(const char*) { End(); }
void __throw_invalid_argument(const char*) { End(); }
void __throw_length_error(const char*) { End(); }
void __throw_out_of_range(const char*) { End(); }
void __throw_out_of_range_fmt(const char*, ...) { End(); }
void __throw_runtime_error(const char*) { End(); }
void __throw_range_error(const char*) { End(); }
void __throw_overflow_error(const char*) { End(); }
void __throw_underflow_error(const char*) { End(); }
}  // namespace std

void* operator new(std::size_t size) { return AllocateOrEnd(size); }
void* operator new[](std::size_t size) { return AllocateOrEnd(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

// The programs only unpack: zlib's one-call packing, which alone links its
// whole packer, fails here as for an invalid level (the block processor's
// "packing failed"); no path of the programs packs.
extern "C" int compress2(Bytef*, uLongf*, const Bytef*, uLong, int) { return Z_STREAM_ERROR; }

extern "C" uLong crc32(uLong crc, const Bytef* data, uInt size) {
  return qxsetup::BitwiseCrc32(static_cast<uint32_t>(crc), data, size);
}

// The C++ runtime routes every printf through MinGW's own formatter, which
// brings its own number conversion along: 40 KB for the few integers, names
// and one-decimal sizes that the programs print. Windows' C runtime formats
// those alike; these wrappers give its calls C99's answers (the whole
// length, a terminated result however short the buffer).
extern "C" int __mingw_vsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  int length = _vscprintf(format, measure);
  va_end(measure);
  if (length < 0 || size == 0) return length;
  std::size_t room = size - 1;
  if (static_cast<std::size_t>(length) < room) room = static_cast<std::size_t>(length);
  _vsnprintf(buffer, room, format, args);
  buffer[room] = '\0';
  return length;
}

extern "C" int __mingw_vfprintf(FILE* stream, const char* format, va_list args) {
  return __ms_vfprintf(stream, format, args);
}
