# What the Debian files say of this release, for the program's files and the
# packages alike: TASTOMAT_RELEASE_DATE, the date of the newest changelog
# entry (whose version must be the project version), and gzip_for_debian.
include_guard(GLOBAL)
set(TASTOMAT_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR})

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
