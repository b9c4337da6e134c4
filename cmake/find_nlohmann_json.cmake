# Finds the JSON library (Debian's nlohmann-json3-dev, header-only) and makes
# the interface target nlohmann_json_header. Its include folder holds the
# library's nlohmann/ alone, so a cross build takes the header from the host
# without the host's /usr/include on its path.
find_path(NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH)
if(NOT NLOHMANN_JSON_INCLUDE_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp was not found. On Debian install the package "
    "nlohmann-json3-dev (tools/deps.sh build does).")
endif()
set(NLOHMANN_JSON_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/nlohmann_include)
file(MAKE_DIRECTORY ${NLOHMANN_JSON_INCLUDE_ROOT})
file(CREATE_LINK ${NLOHMANN_JSON_INCLUDE_DIR}/nlohmann ${NLOHMANN_JSON_INCLUDE_ROOT}/nlohmann SYMBOLIC)
add_library(nlohmann_json_header INTERFACE)
target_include_directories(nlohmann_json_header SYSTEM INTERFACE ${NLOHMANN_JSON_INCLUDE_ROOT})
