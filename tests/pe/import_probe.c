/* A program that needs zlib and nothing else: linked against zlib's archive
   it imports only system DLLs, against its import library it imports
   zlib1.dll. */
#include <zlib.h>

int main(void) { return zlibVersion()[0] == '1' ? 0 : 1; }
