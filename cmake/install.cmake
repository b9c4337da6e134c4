# Installation and packaging. `cmake --install` puts the keyboard tester in
# place with its desktop entry, icons, AppStream data and man page, and pixops
# as a static and a shared library with its headers under include/pixops/, a
# CMake package (find_package(pixops) gives pixops::pixops) and a pkg-config
# file; both packages find the library relative to where they were installed.
# Every file belongs to one of three components, which `cpack` turns into
# the Debian packages:
#   app  -> tastomat       the program (pixops linked in statically)
#   lib  -> libpixops0     the shared library
#   dev  -> libpixops-dev  headers, static library, .so link, CMake and pkg-config
# The shared library, the desktop files and the packages are for Linux only.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TASTOMAT_APP_ID "org.orvek.tastomat")
# The project has no public site yet; the reserved .invalid name makes sure
# nothing is fetched from a stranger's host until it has one.
set(TASTOMAT_HOMEPAGE "https://tastomat.invalid")
set(TASTOMAT_DEBIAN_DIR ${PROJECT_SOURCE_DIR}/cmake/debian)
set(TASTOMAT_DATA_DIR ${PROJECT_SOURCE_DIR}/app/data)

set(PIXOPS_LIB_PACKAGE libpixops${PROJECT_VERSION_MAJOR})
set(PIXOPS_DEV_PACKAGE libpixops-dev)

# ---- pixops ---------------------------------------------------------------------
# pixops::pixops is the shared library where there is one, else the static.
# There is none on Windows, nor with a static FLTK: a libpixops.so would carry
# its own copy of FLTK beside the one its users link.
set(pixops_libraries pixops)
if(WIN32 OR FLTK_IS_STATIC)
  set_target_properties(pixops PROPERTIES EXPORT_NAME pixops)
else()
  set_target_properties(pixops PROPERTIES EXPORT_NAME pixops_static)
  # The shared library reuses the static library's objects, so every source is
  # compiled once; both are named pixops on disk.
  set_target_properties(pixops PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(pixops_shared SHARED $<TARGET_OBJECTS:pixops>)
  set_target_properties(pixops_shared PROPERTIES
    OUTPUT_NAME pixops
    EXPORT_NAME pixops
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
  target_include_directories(pixops_shared PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/pixops/include>)
  target_link_libraries(pixops_shared PUBLIC ${FLTK_BASE_LIBRARY})
  list(APPEND pixops_libraries pixops_shared)
endif()

install(TARGETS ${pixops_libraries} EXPORT pixopsTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT lib NAMELINK_COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lib
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/pixops/include/pixops/pixops.h
  ${PROJECT_SOURCE_DIR}/pixops/include/pixops/resize_engine.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pixops COMPONENT dev)

set(PIXOPS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pixops)
install(EXPORT pixopsTargets NAMESPACE pixops:: DESTINATION ${PIXOPS_CMAKE_DIR} COMPONENT dev)
# Users of an FLTK with its own CMake package find it the same way; a system
# FLTK is named by its library's path and needs no lookup.
if(TARGET fltk::fltk)
  set(PIXOPS_FLTK_PACKAGE ON)
else()
  set(PIXOPS_FLTK_PACKAGE OFF)
endif()
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/pixopsConfig.cmake.in
  ${PROJECT_BINARY_DIR}/pixopsConfig.cmake INSTALL_DESTINATION ${PIXOPS_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pixopsConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/pixopsConfig.cmake ${PROJECT_BINARY_DIR}/pixopsConfigVersion.cmake
  DESTINATION ${PIXOPS_CMAKE_DIR} COMPONENT dev)

# pixops.pc finds the prefix from its own place (${pcfiledir}), so the tree
# may be installed or moved anywhere; absolute install folders stay absolute.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${pc_dir}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(PIXOPS_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(PIXOPS_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(PIXOPS_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH pc_to_prefix "/root/${pc_dir}" "/root")
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(PIXOPS_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
  set(PIXOPS_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(PIXOPS_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/pixops.pc.in ${PROJECT_BINARY_DIR}/pixops.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pixops.pc DESTINATION ${pc_dir} COMPONENT dev)

if(WIN32)
  return()
endif()

# ---- release data -------------------------------------------------------------------
# The newest changelog entry dates the release in the metainfo and the man
# page; its version must be the project version.
file(STRINGS ${TASTOMAT_DEBIAN_DIR}/changelog changelog_lines)
list(GET changelog_lines 0 changelog_head)
string(REGEX MATCH "^tastomat \\(([^)]+)\\)" _ "${changelog_head}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(WARNING "cmake/debian/changelog starts with version '${CMAKE_MATCH_1}', "
    "the project is ${PROJECT_VERSION}: add a changelog entry for this release")
endif()
list(FILTER changelog_lines INCLUDE REGEX "^ -- ")
list(GET changelog_lines 0 changelog_trailer)
string(REGEX MATCH ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) " _ "${changelog_trailer}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month_index)
math(EXPR month "${month_index} + 1")
if(month_index LESS 0 OR NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "cmake/debian/changelog: no date in '${changelog_trailer}'")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
foreach(part month day)
  string(REGEX REPLACE "^([0-9])$" "0\\1" ${part} "${${part}}")
endforeach()
set(TASTOMAT_RELEASE_DATE "${year}-${month}-${day}")

# gzip_for_debian(SOURCE OUTPUT): compressed the way Debian asks for (best
# compression, no name or time stamp), at configure time.
function(gzip_for_debian source output)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${output} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip failed on ${source}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

# Every package carries the copyright file and the changelog. The copyright
# names FLTK's licence too where FLTK is linked in statically.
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

# ---- the keyboard tester ----------------------------------------------------------
if(TASTOMAT_APP)
  install(TARGETS tastomat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
  install(FILES ${TASTOMAT_DATA_DIR}/${TASTOMAT_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
  configure_file(${TASTOMAT_DATA_DIR}/${TASTOMAT_APP_ID}.metainfo.xml.in
    ${PROJECT_BINARY_DIR}/${TASTOMAT_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${TASTOMAT_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
  configure_file(${TASTOMAT_DATA_DIR}/tastomat.1.in ${PROJECT_BINARY_DIR}/tastomat.1 @ONLY)
  gzip_for_debian(${PROJECT_BINARY_DIR}/tastomat.1 ${PROJECT_BINARY_DIR}/tastomat.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/tastomat.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
  foreach(size 16 24 32 48 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/app/resources/icon-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${TASTOMAT_APP_ID}.png COMPONENT app)
  endforeach()
  install(FILES ${PROJECT_SOURCE_DIR}/app/resources/icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    RENAME ${TASTOMAT_APP_ID}.svg COMPONENT app)
endif()

# ---- Debian packages -----------------------------------------------------------------
# The packages hold exactly the install tree above, at the configured prefix
# (configure with -DCMAKE_INSTALL_PREFIX=/usr for regular packages).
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
