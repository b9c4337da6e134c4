# The resources built into the tester: the logo, the icon, the version and,
# on Windows, the manifest.
#  - Windows: app/resources/tastomat.rc, compiled by the resource compiler
#    into every executable that links tastomat_app.
#  - Elsewhere: a table of byte arrays generated at build time from the same
#    files (cmake/embed_blobs.cmake), so nothing is read at run time.
# Both take the version from the generated tastomat_version.h.

set(TASTOMAT_RESOURCE_DIR ${PROJECT_SOURCE_DIR}/app/resources)
set(TASTOMAT_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)

if(WIN32)
  enable_language(RC)
  set(TASTOMAT_RC ${TASTOMAT_RESOURCE_DIR}/tastomat.rc)
  # The script finds its files and the version header on the include path.
  string(APPEND CMAKE_RC_FLAGS " -I${TASTOMAT_VERSION_DIR} -I${TASTOMAT_RESOURCE_DIR}")
  # The compiled script depends on the files it embeds. Source properties are
  # per directory: every directory that compiles the script calls this.
  function(tastomat_resource_dependencies)
    set_source_files_properties(${TASTOMAT_RC} PROPERTIES OBJECT_DEPENDS
      "${TASTOMAT_RESOURCE_DIR}/logo.png;${TASTOMAT_RESOURCE_DIR}/tastomat.ico;${TASTOMAT_RESOURCE_DIR}/tastomat.manifest")
  endfunction()
  tastomat_resource_dependencies()
  # Resources must sit in the executable itself (a linker drops unreferenced
  # resource objects from a static library), so consumers compile the script.
  if(TARGET tastomat_platform)
    target_sources(tastomat_platform INTERFACE ${TASTOMAT_RC})
  endif()
else()
  set(blob_files
    PIMG_LOAD=${TASTOMAT_RESOURCE_DIR}/logo.png
    ICON_128=${TASTOMAT_RESOURCE_DIR}/icon-128.png
    ICON_16=${TASTOMAT_RESOURCE_DIR}/icon-16.png)
  set(blob_paths ${blob_files})
  list(TRANSFORM blob_paths REPLACE "^[^=]*=" "")
  string(REPLACE ";" "," blob_argument "${blob_files}")
  set(blob_table ${TASTOMAT_GENERATED_DIR}/named_blobs.cpp)
  add_custom_command(
    OUTPUT ${blob_table}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${blob_table} -DBLOBS=${blob_argument}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_blobs.cmake
    DEPENDS ${blob_paths} ${PROJECT_SOURCE_DIR}/cmake/embed_blobs.cmake
    COMMENT "Building the resource blob table"
    VERBATIM)
  target_sources(tastomat_platform PRIVATE ${blob_table})
  target_link_libraries(tastomat_platform PRIVATE tastomat_version)
endif()
