# The Windows downloads, made by the target windows_packages in package/ of
# the build folder, both from the project version:
#  - tastomat-<version>-win64.zip, a portable folder: tastomat.exe (stripped),
#    README.md, LICENSE.txt and FLTK-LICENSE.txt (FLTK is linked in
#    statically, so its licence travels with the program);
#  - tastomat-<version>-win64-setup.exe, an NSIS installer (makensis) of the
#    same files with a Start-menu entry and an uninstaller; /S installs
#    silently.
# FLTK's licence is TASTOMAT_FLTK_LICENSE, by default the COPYING that
# tools/build-fltk.sh installs beside the FLTK found.
get_filename_component(fltk_prefix "${FLTK_DIR}/.." ABSOLUTE)
set(TASTOMAT_FLTK_LICENSE "${fltk_prefix}/share/doc/fltk/COPYING" CACHE FILEPATH
  "FLTK's licence text, shipped beside tastomat.exe")
find_program(TASTOMAT_MAKENSIS makensis)
if(NOT TASTOMAT_MAKENSIS)
  set(TASTOMAT_MAKENSIS makensis)  # the build of the installer then says what is missing
endif()

set(package_dir ${PROJECT_BINARY_DIR}/package)
set(package_name tastomat-${TASTOMAT_VERSION})
set(stage_dir ${package_dir}/${package_name})
set(TASTOMAT_PACKAGE_ZIP ${package_dir}/${package_name}-win64.zip)
set(TASTOMAT_PACKAGE_SETUP ${package_dir}/${package_name}-win64-setup.exe)
configure_file(${PROJECT_SOURCE_DIR}/cmake/tastomat.nsi.in ${package_dir}/tastomat.nsi @ONLY)

add_custom_command(
  OUTPUT ${TASTOMAT_PACKAGE_ZIP} ${TASTOMAT_PACKAGE_SETUP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage_dir} ${TASTOMAT_PACKAGE_ZIP} ${TASTOMAT_PACKAGE_SETUP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage_dir}
  COMMAND ${CMAKE_STRIP} -o ${stage_dir}/tastomat.exe $<TARGET_FILE:tastomat>
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${stage_dir}/README.md
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${stage_dir}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${TASTOMAT_FLTK_LICENSE} ${stage_dir}/FLTK-LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E chdir ${package_dir}
          ${CMAKE_COMMAND} -E tar cf ${TASTOMAT_PACKAGE_ZIP} --format=zip ${package_name}
  COMMAND ${TASTOMAT_MAKENSIS} -V2 ${package_dir}/tastomat.nsi
  DEPENDS tastomat ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${package_dir}/tastomat.nsi
  COMMENT "Packing the Windows zip and installer"
  VERBATIM)
add_custom_target(windows_packages DEPENDS ${TASTOMAT_PACKAGE_ZIP} ${TASTOMAT_PACKAGE_SETUP})
