# Shared helpers for the subsystem build files.

# qx_library(NAME SOURCES... [DEPS libs...])
# A static library of one layer; its headers are included as "layer/file.h".
function(qx_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# qx_windows_program(TARGET): a shipped Windows program. A GUI program,
# self-contained, stripped, optimised as a whole, unused sections and the
# start-up's unwind tables dropped (discard_unwind_tables.ld), with ASLR and
# DEP; the C++ runtime's throwing parts replaced by ones that end the program,
# which has no exceptions to throw (installer/small_runtime.cpp); zlib's
# unpacking built for size where its sources are at hand
# (QxInflateSources.cmake), as objects, so that the mingw-w64 libz.a that the
# libraries name is never searched for it.
# The whole-program step runs as one partition: split into several, this
# compiler (GCC 12 for mingw-w64) fails on inline functions that more than
# one partition uses.
function(qx_windows_program target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/installer/small_runtime.cpp ${QX_INFLATE_OBJECTS})
  target_compile_options(${target} PRIVATE -Os -ffunction-sections -fdata-sections
                         $<$<COMPILE_LANGUAGE:CXX>:${QX_LEAN_CXX_OPTIONS}>)
  target_link_options(${target} PRIVATE -mwindows -static -s -flto -flto-partition=one -Wl,--gc-sections
                      -Wl,--dynamicbase -Wl,--nxcompat -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/discard_unwind_tables.ld)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/discard_unwind_tables.ld)
endfunction()

# GoogleTest: Debian's package on the host; built from /usr/src/googletest
# with the cross compiler for the Windows tests.
macro(qx_find_gtest)
  if(NOT TARGET GTest::gtest_main)
    if(QX_WIN32)
      set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
      set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
      # googletest's own build file already defines the GTest:: aliases.
    else()
      find_package(GTest REQUIRED)
    endif()
  endif()
endmacro()

# qx_test(NAME SOURCES... [LIBS libs...] [WINE_ONLY] [HOST_ONLY])
# On the host every GoogleTest case becomes a ctest test. In the cross build
# the whole program is one ctest test run under Wine by tests/wine-run.sh,
# which gives each test program a fresh prefix of its own.
function(qx_test name)
  cmake_parse_arguments(A "WINE_ONLY;HOST_ONLY" "" "SOURCES;LIBS" ${ARGN})
  if(A_WINE_ONLY AND NOT QX_WIN32)
    return()
  endif()
  if(A_HOST_ONLY AND QX_WIN32)
    return()
  endif()
  qx_find_gtest()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  if(QX_WIN32)
    add_test(NAME wine.${name}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/wine-run.sh ${name} $<TARGET_FILE:${name}>)
    set_tests_properties(wine.${name} PROPERTIES TIMEOUT 300)
  else()
    include(GoogleTest)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 300 ENVIRONMENT "QX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endif()
endfunction()
