# CPack project configuration for the Debian packages: the shared library
# package's Depends, from dpkg-shlibdeps on the built library (named by
# PIXOPS_SHARED_FILE). dpkg-shlibdeps wants a debian/control beside it.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(work "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps")
  file(MAKE_DIRECTORY "${work}/debian")
  file(WRITE "${work}/debian/control" "")
  execute_process(COMMAND dpkg-shlibdeps -O "${PIXOPS_SHARED_FILE}"
    WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE shlibs_line
    ERROR_VARIABLE shlibs_errors
    RESULT_VARIABLE failed)
  if(failed OR NOT shlibs_line MATCHES "^shlibs:Depends=([^\n]+)")
    message(FATAL_ERROR "dpkg-shlibdeps failed on ${PIXOPS_SHARED_FILE}: ${shlibs_errors}")
  endif()
  set(CPACK_DEBIAN_LIB_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
