# Cross build for 32-bit Windows with mingw-w64. The posix thread model is used
# throughout the tree because GoogleTest needs std::mutex; the stub links the
# runtime statically so that it needs nothing beside the system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QX_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# zlib inside the program: no Windows has a zlib1.dll, and `-static` does not
# turn an import library that FindZLIB names by its path into the archive.
set(ZLIB_USE_STATIC_LIBS ON)

# Doubles in SSE2 registers, not the x87's 80-bit ones: the stub then computes
# every double exactly as the host tests do (a thumb of 300 / (100 / 21) is 63
# on both, not 62 on the x87), and composition gets vector code. Every CPU that
# runs Windows 8 or later has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
