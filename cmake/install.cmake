# Installation and packaging. `cmake --install` puts the keyboard tester in
# place with its desktop entry, hicolor icons and AppStream data, and pixops as
# a static and a shared library with its headers under include/pixops/, a CMake
# package (find_package(pixops) gives pixops::pixops) and a pkg-config file.
# `cpack` turns the same install tree into the Debian package. The shared
# library, the desktop files and the package are made for Linux only.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TASTOMAT_APP_ID "org.orvek.tastomat")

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
  target_include_directories(pixops_shared PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/pixops/include>)
  target_link_libraries(pixops_shared PUBLIC ${FLTK_BASE_LIBRARY})
  list(APPEND pixops_libraries pixops_shared)
endif()

install(TARGETS ${pixops_libraries} EXPORT pixopsTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/pixops/include/pixops/pixops.h
  ${CMAKE_SOURCE_DIR}/pixops/include/pixops/resize_engine.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pixops)

set(PIXOPS_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pixops)
install(EXPORT pixopsTargets NAMESPACE pixops:: DESTINATION ${PIXOPS_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/pixopsConfig.cmake.in
  ${CMAKE_BINARY_DIR}/pixopsConfig.cmake INSTALL_DESTINATION ${PIXOPS_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/pixopsConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/pixopsConfig.cmake ${CMAKE_BINARY_DIR}/pixopsConfigVersion.cmake
  DESTINATION ${PIXOPS_CMAKE_DIR})

configure_file(${CMAKE_SOURCE_DIR}/cmake/pixops.pc.in ${CMAKE_BINARY_DIR}/pixops.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pixops.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(WIN32)
  return()
endif()

# ---- the keyboard tester ----------------------------------------------------------
if(TASTOMAT_APP)
  install(TARGETS tastomat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(desktop_dir ${CMAKE_SOURCE_DIR}/app/platform/posix)
  install(FILES ${desktop_dir}/${TASTOMAT_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${desktop_dir}/${TASTOMAT_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 24 32 48 128)
    install(FILES ${CMAKE_SOURCE_DIR}/app/resources/icon-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
      RENAME ${TASTOMAT_APP_ID}.png)
  endforeach()
endif()

# ---- Debian package ------------------------------------------------------------------
# The package holds exactly the install tree above, at the configured prefix
# (configure with -DCMAKE_INSTALL_PREFIX=/usr for a regular package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tastomat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard tester that lights every held key")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tastomat shows a 106-key PC keyboard and lights every key while it is\n"
  "held, with indicators for the modifier and lock states and the mouse\n"
  "buttons, dials for the wheel, and two read-outs of how often held keys\n"
  "are seen per second and per minute.\n"
  ".\n"
  "The package also carries pixops, an image toolkit on FLTK RGB images, as\n"
  "static and shared libraries with headers, a CMake package and a\n"
  "pkg-config file.")
set(CPACK_PACKAGE_CONTACT "Tastomat maintainers <maintainers@tastomat.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Registers libpixops.so.N with the dynamic linker cache on install.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Building against pixops needs FLTK's headers; running the tester does not.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libfltk1.3-dev, pkg-config, cmake")
include(CPack)
