# Packaging (Linux): `cpack` turns the install components into Debian
# packages, each holding exactly its part of the install tree at the
# configured prefix (configure with -DCMAKE_INSTALL_PREFIX=/usr for regular
# packages):
#   app  -> tastomat       the program (cmake/tastomat_install.cmake)
#   lib  -> libpixops0     the shared library (cmake/pixops_install.cmake)
#   dev  -> libpixops-dev  headers, static library, .so link, CMake and pkg-config
# Every package carries the copyright file and the changelog.
include(${PROJECT_SOURCE_DIR}/cmake/debian/release.cmake)

set(PIXOPS_LIB_PACKAGE libpixops${PROJECT_VERSION_MAJOR})
set(PIXOPS_DEV_PACKAGE libpixops-dev)

# The copyright names FLTK's licence too where FLTK is linked in statically.
set(copyright ${PROJECT_BINARY_DIR}/debian/copyright)
file(READ ${TASTOMAT_DEBIAN_DIR}/copyright copyright_text)
if(FLTK_IS_STATIC)
  file(READ ${TASTOMAT_DEBIAN_DIR}/copyright-fltk fltk_text)
  string(APPEND copyright_text "${fltk_text}")
endif()
file(CONFIGURE OUTPUT ${copyright} CONTENT "${copyright_text}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${TASTOMAT_DEBIAN_DIR}/copyright ${TASTOMAT_DEBIAN_DIR}/copyright-fltk)
gzip_for_debian(${TASTOMAT_DEBIAN_DIR}/changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)

# The packages made: the program if it is built, the shared library if
# there is one, and the development files.
set(package_components dev)
set(package_names ${PIXOPS_DEV_PACKAGE})
if(TARGET pixops_shared)
  list(PREPEND package_components lib)
  list(PREPEND package_names ${PIXOPS_LIB_PACKAGE})
endif()
if(TASTOMAT_APP)
  list(PREPEND package_components app)
  list(PREPEND package_names tastomat)
endif()
foreach(component package IN ZIP_LISTS package_components package_names)
  install(FILES ${copyright} ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${package_components})
set(CPACK_PACKAGE_NAME tastomat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tastomat maintainers <maintainers@tastomat.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${TASTOMAT_DEBIAN_DIR}/strip-static.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(pixops_summary "image toolkit on FLTK RGB images")
string(CONCAT pixops_description
  "pixops makes, transforms, filters, blends, draws into and resamples\n"
  "FLTK RGB images, with results that are the same bytes on every machine.\n")

set(CPACK_DEBIAN_APP_PACKAGE_NAME tastomat)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION utils)
string(CONCAT CPACK_DEBIAN_APP_DESCRIPTION
  "keyboard tester that lights every held key\n"
  "Tastomat shows a 106-key PC keyboard and lights every key while it is\n"
  "held, with indicators for the modifier and lock states and the mouse\n"
  "buttons, dials for the wheel, and two read-outs of how often held keys\n"
  "are seen per second and per minute.\n"
  "\n"
  "A test session marks every key that has been pressed, counts the most\n"
  "keys held at once, finds keys whose switches chatter, and can log every\n"
  "key event and write a report as JSON.")

if(TARGET pixops_shared)
  # libpixops0's Depends come from dpkg-shlibdeps in cmake/debian/shlibdeps.cmake:
  # CPack's own run would also make maintainer scripts call ldconfig, which the
  # ldconfig trigger does instead.
  set(CPACK_DEBIAN_LIB_PACKAGE_NAME ${PIXOPS_LIB_PACKAGE})
  set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIB_PACKAGE_SHLIBDEPS OFF)
  string(CONCAT CPACK_DEBIAN_LIB_DESCRIPTION "${pixops_summary}\n" "${pixops_description}"
    "\nThis package holds the shared library.")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/shlibs CONTENT
    "libpixops ${PROJECT_VERSION_MAJOR} ${PIXOPS_LIB_PACKAGE} (>= ${PROJECT_VERSION})\n")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/debian/triggers CONTENT "activate-noawait ldconfig\n")
  set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA
    ${PROJECT_BINARY_DIR}/debian/shlibs ${PROJECT_BINARY_DIR}/debian/triggers)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/debian/shlibdeps.cmake CONTENT
    "set(PIXOPS_SHARED_FILE \"$<TARGET_FILE:pixops_shared>\")\ninclude(${TASTOMAT_DEBIAN_DIR}/shlibdeps.cmake)\n")
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/shlibdeps.cmake)
endif()

# Building against pixops needs FLTK's headers: the development package
# depends on the Debian package that holds the ones this build used, if any.
set(CPACK_DEBIAN_DEV_PACKAGE_NAME ${PIXOPS_DEV_PACKAGE})
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(dev_depends)
if(TARGET pixops_shared)
  list(APPEND dev_depends "${PIXOPS_LIB_PACKAGE} (= ${PROJECT_VERSION})")
endif()
find_file(fltk_header FL/Fl.H PATHS ${FLTK_INCLUDE_DIR} NO_DEFAULT_PATH NO_CACHE)
execute_process(COMMAND dpkg-query -S "${fltk_header}"
  OUTPUT_VARIABLE fltk_header_owner ERROR_QUIET RESULT_VARIABLE not_packaged)
if(NOT not_packaged AND fltk_header_owner MATCHES "^([^:,]+):")
  list(APPEND dev_depends ${CMAKE_MATCH_1})
endif()
list(JOIN dev_depends ", " CPACK_DEBIAN_DEV_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "pkg-config, cmake")
string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION "${pixops_summary} (development files)\n" "${pixops_description}"
  "\nThis package holds the headers, the static library, the CMake package\n"
  "and the pkg-config file.")
include(CPack)
