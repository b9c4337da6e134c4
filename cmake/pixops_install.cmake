# The library's installation: pixops as a static library and, where there is
# one (pixops/CMakeLists.txt), a shared library, with its headers under
# include/pixops/, a CMake package (find_package(pixops) gives pixops::pixops)
# and a pkg-config file; both find the library relative to where they were
# installed. Files go to the components lib (the shared library) and dev
# (everything else), which packaging.cmake turns into Debian packages.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# pixops::pixops is the shared library where there is one, else the static.
set(pixops_libraries pixops)
if(TARGET pixops_shared)
  set_target_properties(pixops PROPERTIES EXPORT_NAME pixops_static)
  set_target_properties(pixops_shared PROPERTIES EXPORT_NAME pixops)
  list(APPEND pixops_libraries pixops_shared)
else()
  set_target_properties(pixops PROPERTIES EXPORT_NAME pixops)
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
