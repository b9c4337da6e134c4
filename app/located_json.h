// JSON text read with nlohmann's SAX parser into an ordered_json value, with
// the byte offset of every value (and of every member's name) kept in a tree
// beside it, so that a reader can say where in a file a wrong value stands.
// Input is bounded by the caller; nesting is bounded here.
#ifndef TASTOMAT_LOCATED_JSON_H
#define TASTOMAT_LOCATED_JSON_H

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

// Where a value starts in the text. For an array, `items` holds its elements'
// places in order; for an object, its members' places in order, each with
// `name_at`, the offset of the member's name.
struct JsonPlace {
  size_t at = 0;
  size_t name_at = 0;
  std::vector<JsonPlace> items;
};

constexpr size_t kMaxJsonDepth = 32;

// Parses the whole of `text` as one JSON value (RFC 8259: no comments, no
// trailing commas, strings in UTF-8). Objects may not repeat a member name.
// On failure returns false with the offset of the fault and a short text
// saying what is wrong.
bool parse_located_json(const std::string& text, Json* value, JsonPlace* place, size_t* error_at,
                        std::string* error);

// `text` in double quotes for a message: control bytes shown as '?' and
// anything past 40 bytes cut to "...".
std::string in_quotes(const std::string& text);

// Line and column (both from 1, the column in bytes) of a byte offset.
struct TextPosition {
  size_t line = 1, column = 1;
};
TextPosition position_of(const std::string& text, size_t offset);

#endif
