# Writes the C++ table of the blobs built into the program on platforms
# without Windows resources. Run in script mode at build time:
#   cmake -DOUTPUT=file.cpp -DBLOBS=NAME=path,NAME=path -P embed_blobs.cmake
# Each file becomes a byte array under its upper-case name; the blob VERSION
# is the text of TASTOMAT_VERSION from the generated version header.
cmake_minimum_required(VERSION 3.18)

function(hex_to_array hex out_var)
  string(LENGTH "${hex}" length)
  if(length EQUAL 0)
    set(${out_var} "0" PARENT_SCOPE)  # C++ has no empty arrays; the size says 0
    return()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(sixteen "")
  foreach(_ RANGE 15)
    string(APPEND sixteen "0x..,")
  endforeach()
  string(REGEX REPLACE "(${sixteen})" "\\1\n    " bytes "${bytes}")
  set(${out_var} "${bytes}" PARENT_SCOPE)
endfunction()

set(arrays "")
set(entries "")
set(index 0)
string(REPLACE "," ";" blob_list "${BLOBS}")
foreach(blob IN LISTS blob_list)
  string(REGEX MATCH "^([^=]+)=(.*)$" _ "${blob}")
  string(TOUPPER "${CMAKE_MATCH_1}" name)
  set(path "${CMAKE_MATCH_2}")
  file(READ "${path}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  hex_to_array("${hex}" bytes)
  string(APPEND arrays "const unsigned char blob${index}[] = {\n    ${bytes}};\n")
  string(APPEND entries "    {\"${name}\", blob${index}, ${size}u},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from the program's resource files; do not edit.
#include \"platform/posix/named_blobs.h\"
#include \"tastomat_version.h\"

namespace platform {
namespace {
${arrays}}  // namespace

const NamedBlob kNamedBlobs[] = {
    {\"VERSION\", reinterpret_cast<const unsigned char*>(TASTOMAT_VERSION), sizeof TASTOMAT_VERSION - 1},
${entries}};
const unsigned kNamedBlobCount = ${index} + 1;

}  // namespace platform
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
