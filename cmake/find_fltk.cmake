# Finds FLTK for pixops and the tester, which need neither fluid nor OpenGL.
#
# An FLTK 1.4 with its own CMake package comes first (-DFLTK_DIR=..., such as
# one built by tools/build-fltk.sh). Otherwise the system's FLTK (Debian's
# libfltk1.3-dev) is found by its header and libraries alone: CMake's FindFLTK
# module would load Debian's FLTKConfig.cmake, which stops when the separate
# fluid program is not installed, and asks for OpenGL's headers.
#
# Sets FLTK_INCLUDE_DIR (include folders), FLTK_LIBRARIES (the image library
# and the core), FLTK_BASE_LIBRARY (the core alone), FLTK_VERSION and
# FLTK_IS_STATIC (true when the core is a static library).

find_package(FLTK 1.4 CONFIG QUIET)
if(FLTK_FOUND)
  set(FLTK_INCLUDE_DIR ${FLTK_INCLUDE_DIRS})
  set(FLTK_LIBRARIES fltk::images fltk::fltk)
  set(FLTK_BASE_LIBRARY fltk::fltk)
  get_target_property(fltk_core_type fltk::fltk TYPE)
else()
  find_path(FLTK_INCLUDE_DIR FL/Fl.H)
  find_library(FLTK_BASE_LIBRARY NAMES fltk)
  find_library(FLTK_IMAGES_LIBRARY NAMES fltk_images)
  if(NOT FLTK_INCLUDE_DIR OR NOT FLTK_BASE_LIBRARY OR NOT FLTK_IMAGES_LIBRARY)
    message(FATAL_ERROR "FLTK was not found. On Debian install the package libfltk1.3-dev "
      "(tools/deps.sh build does), or give an FLTK 1.4 with -DFLTK_DIR=PREFIX/share/fltk "
      "(tools/build-fltk.sh builds one).")
  endif()
  file(STRINGS ${FLTK_INCLUDE_DIR}/FL/Enumerations.H fltk_version_lines
    REGEX "^#define FL_(MAJOR|MINOR|PATCH)_VERSION[ \t]+[0-9]+")
  foreach(part MAJOR MINOR PATCH)
    string(REGEX REPLACE ".*#define FL_${part}_VERSION[ \t]+([0-9]+).*" "\\1" fltk_${part} "${fltk_version_lines}")
  endforeach()
  set(FLTK_VERSION "${fltk_MAJOR}.${fltk_MINOR}.${fltk_PATCH}")
  set(FLTK_LIBRARIES ${FLTK_IMAGES_LIBRARY} ${FLTK_BASE_LIBRARY})
  set(fltk_core_type SHARED_LIBRARY)
  if(FLTK_BASE_LIBRARY MATCHES "\\.a$")
    set(fltk_core_type STATIC_LIBRARY)
  endif()
endif()
string(COMPARE EQUAL "${fltk_core_type}" STATIC_LIBRARY FLTK_IS_STATIC)
message(STATUS "FLTK ${FLTK_VERSION}: ${FLTK_BASE_LIBRARY}")
