# qxpack is started once per build, and a warm rebuild takes a few
# milliseconds, a third of which went to the dynamic loader: finding and
# relocating libstdc++, FreeType, libpng, zlib and brotli. The host programs
# therefore link the archives of the image and compression libraries, and
# qxpack the C++ runtime too, when the archives are there (Debian's -dev
# packages ship them); without them everything links as before.
option(QX_STATIC_HOST_LIBS "Link zlib, libpng and FreeType statically into the host programs" ON)

set(QX_STATIC_HOST_LIBS_FOUND OFF)
if(QX_STATIC_HOST_LIBS AND NOT QX_WIN32 AND NOT QX_FUZZ)
  find_library(QX_ZLIB_ARCHIVE NAMES libz.a)
  find_library(QX_PNG_ARCHIVE NAMES libpng16.a libpng.a)
  find_library(QX_FREETYPE_ARCHIVE NAMES libfreetype.a)
  find_library(QX_BROTLIDEC_ARCHIVE NAMES libbrotlidec.a)
  find_library(QX_BROTLICOMMON_ARCHIVE NAMES libbrotlicommon.a)
  if(QX_ZLIB_ARCHIVE AND QX_PNG_ARCHIVE AND QX_FREETYPE_ARCHIVE AND QX_BROTLIDEC_ARCHIVE AND QX_BROTLICOMMON_ARCHIVE)
    set(QX_STATIC_HOST_LIBS_FOUND ON)
  else()
    message(STATUS "static zlib, libpng or FreeType archive missing: the host programs link the shared libraries")
  endif()
endif()

# The finders take what is set here instead of searching, also in a tree
# configured before with the other choice. The cross build has its own.
if(NOT QX_WIN32 AND NOT QX_FUZZ)
  foreach(lib ZLIB PNG)
    foreach(config RELEASE DEBUG)
      if(QX_STATIC_HOST_LIBS_FOUND)
        set(${lib}_LIBRARY_${config} ${QX_${lib}_ARCHIVE} CACHE FILEPATH "" FORCE)
      elseif(DEFINED CACHE{${lib}_LIBRARY_${config}} AND "${${lib}_LIBRARY_${config}}" MATCHES "\\.a$")
        unset(${lib}_LIBRARY_${config} CACHE)
      endif()
    endforeach()
  endforeach()
endif()

# FreeType for qxpack: the archive with what it needs (libpng, zlib, brotli)
# when linking statically, else pkg-config's shared library.
function(qx_freetype_target name)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QX_FREETYPE REQUIRED freetype2)
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE ${QX_FREETYPE_INCLUDE_DIRS})
  if(QX_STATIC_HOST_LIBS_FOUND)
    find_package(PNG REQUIRED)
    find_package(ZLIB REQUIRED)
    target_link_libraries(${name} INTERFACE ${QX_FREETYPE_ARCHIVE} PNG::PNG ZLIB::ZLIB ${QX_BROTLIDEC_ARCHIVE}
                                            ${QX_BROTLICOMMON_ARCHIVE} m)
  else()
    target_link_directories(${name} INTERFACE ${QX_FREETYPE_LIBRARY_DIRS})
    target_link_libraries(${name} INTERFACE ${QX_FREETYPE_LIBRARIES})
  endif()
endfunction()
