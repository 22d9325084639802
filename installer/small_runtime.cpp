// Linked into the Windows programs only. The C++ runtime's default terminate
// handler prints the exception's demangled type, which pulls the whole name
// demangler (about 40 KB) into a program that throws nothing; ending at once
// is all a terminate can do here anyway.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
