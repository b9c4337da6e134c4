# CPack pre-build script: removes debug information from the staged static
# libraries, as Debian does for a -dev package (CPack strips only programs
# and shared libraries).
file(GLOB_RECURSE archives "${CPACK_TEMPORARY_DIRECTORY}/*.a")
foreach(archive IN LISTS archives)
  execute_process(COMMAND strip --strip-debug --enable-deterministic-archives
      --remove-section=.comment --remove-section=.note "${archive}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${archive}")
  endif()
endforeach()
