# zlib's unpacking half, compiled for the shipped Windows programs from
# zlib's own sources. The mingw-w64 libz.a keeps each of zlib's files in one
# section, so a program that calls inflate also carries inflateSync,
# inflateCopy, the gzip header code and the rest of inflate.c, built for
# speed and with unwind tables. Built here, each function is a section of its
# own, sized for space, without unwind tables, without gzip (the programs
# read zlib streams only) and inside the whole-program optimisation: about
# 20 KB less. Debian ships zlib's sources inside binutils' source archive
# (package binutils-source); without it the programs link libz.a as before.
#
# Sets QX_INFLATE_OBJECTS (a generator expression for target_sources), empty
# when the sources cannot be had.
set(QX_INFLATE_OBJECTS "")
file(GLOB qx_binutils_archives /usr/src/binutils/binutils-*.tar.xz)
if(NOT qx_binutils_archives)
  message(WARNING "binutils-source is not installed: the Windows programs link the mingw-w64 libz.a whole")
  return()
endif()
list(GET qx_binutils_archives 0 qx_binutils_archive)
set(qx_inflate_names adler32.c inffast.c inflate.c inftrees.c uncompr.c zutil.c
                     gzguts.h inffast.h inffixed.h inflate.h inftrees.h zconf.h zlib.h zutil.h)
set(qx_inflate_dir ${CMAKE_BINARY_DIR}/zlib-inflate)
set(qx_inflate_stale FALSE)
foreach(name ${qx_inflate_names})
  if(NOT EXISTS ${qx_inflate_dir}/src/${name} OR ${qx_binutils_archive} IS_NEWER_THAN ${qx_inflate_dir}/src/${name})
    set(qx_inflate_stale TRUE)
  endif()
endforeach()
if(qx_inflate_stale)
  file(REMOVE_RECURSE ${qx_inflate_dir})
  set(qx_patterns "")
  foreach(name ${qx_inflate_names})
    list(APPEND qx_patterns "*/zlib/${name}")
  endforeach()
  # tar, not file(ARCHIVE_EXTRACT): the archive holds some of these files
  # twice, the second copy a hard link to the first, which CMake refuses.
  file(MAKE_DIRECTORY ${qx_inflate_dir}/archive)
  execute_process(COMMAND tar -xJf ${qx_binutils_archive} --wildcards ${qx_patterns}
                  WORKING_DIRECTORY ${qx_inflate_dir}/archive)
  file(GLOB qx_extracted ${qx_inflate_dir}/archive/*/zlib/*)
  file(COPY ${qx_extracted} DESTINATION ${qx_inflate_dir}/src)
  file(REMOVE_RECURSE ${qx_inflate_dir}/archive)
  # Dated now, so that they are newer than the archive until it changes.
  foreach(name ${qx_inflate_names})
    if(EXISTS ${qx_inflate_dir}/src/${name})
      file(TOUCH ${qx_inflate_dir}/src/${name})
    endif()
  endforeach()
endif()
foreach(name ${qx_inflate_names})
  if(NOT EXISTS ${qx_inflate_dir}/src/${name})
    message(WARNING "${qx_binutils_archive} has no zlib/${name}: the Windows programs link the mingw-w64 libz.a whole")
    return()
  endif()
endforeach()
file(STRINGS ${qx_inflate_dir}/src/zlib.h qx_inflate_version REGEX "#define ZLIB_VERSION ")
string(REGEX REPLACE ".*\"(.*)\".*" "\\1" qx_inflate_version "${qx_inflate_version}")
message(STATUS "The Windows programs unpack with zlib ${qx_inflate_version} from ${qx_binutils_archive}")

set(qx_inflate_sources "")
foreach(name adler32.c inffast.c inflate.c inftrees.c uncompr.c zutil.c)
  list(APPEND qx_inflate_sources ${qx_inflate_dir}/src/${name})
endforeach()
add_library(qx_inflate OBJECT ${qx_inflate_sources})
# zlib's own header first: its files include "zlib.h" beside them, and the
# stream layout is the same as in the mingw-w64 header the project compiles
# against.
target_include_directories(qx_inflate BEFORE PRIVATE ${qx_inflate_dir}/src)
# BUILDFIXED: the fixed Huffman tables are built on first use into
# zero-filled memory instead of being carried as 2.5 KB of data; zlib does
# that without a lock, which is safe here, since the programs unpack on one
# thread.
target_compile_definitions(qx_inflate PRIVATE NO_GZIP BUILDFIXED)
target_compile_options(qx_inflate PRIVATE -w -Os -flto -ffat-lto-objects
                       -fno-unwind-tables -fno-asynchronous-unwind-tables)
set(QX_INFLATE_OBJECTS $<TARGET_OBJECTS:qx_inflate>)
