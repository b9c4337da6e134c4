// The SAX handler that builds the value and its place tree. The parser reads
// through an iterator that tells the handler how far it has read; a value
// starts at the first byte after that point (when the handler was last
// called) that is not white space, a comma or a colon.
#include "located_json.h"

#include <algorithm>
#include <iterator>

namespace {

// A const char* whose increments are published to `*cursor`.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, const char** cursor) : at_(at), cursor_(cursor) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    *cursor_ = ++at_;
    return *this;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char** cursor_;
};

// The library's message without its "[json.exception...]" tag and its own
// line and column, printable ASCII only.
std::string library_message(const std::string& what) {
  std::string text = what;
  const size_t tag_end = text.find("] ");
  if (text.compare(0, 1, "[") == 0 && tag_end != std::string::npos) text.erase(0, tag_end + 2);
  if (text.compare(0, 14, "parse error at") == 0) {
    const size_t colon = text.find(": ");
    if (colon != std::string::npos) text.erase(0, colon + 2);
  }
  for (char& c : text)
    if (c < 0x20 || c > 0x7e) c = '?';
  return text;
}

class PlaceBuilder {
 public:
  PlaceBuilder(const std::string& text, const char* const* cursor, Json* root, JsonPlace* root_place)
      : text_(text), cursor_(cursor), root_(root), root_place_(root_place) {}

  size_t error_at = 0;
  std::string error;

  bool null() { return scalar(Json(nullptr)); }
  bool boolean(bool value) { return scalar(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return scalar(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return scalar(Json(value)); }
  bool number_float(Json::number_float_t value, const std::string&) { return scalar(Json(value)); }
  bool string(std::string& value) { return scalar(Json(std::move(value))); }
  bool binary(Json::binary_t&) { return fail(next_start(), "binary data is not JSON"); }
  bool start_object(size_t) { return open(Json::object()); }
  bool start_array(size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    const size_t at = next_start();
    Open& top = open_.back();
    if (top.value->contains(name)) return fail(at, "member " + in_quotes(name) + " is given twice");
    name_ = std::move(name);
    name_at_ = at;
    return true;
  }

  bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception& ex) {
    return fail(position > 0 ? position - 1 : 0, "malformed JSON: " + library_message(ex.what()));
  }

 private:
  struct Open {
    Json* value;
    JsonPlace* place;
  };

  size_t read_so_far() const { return static_cast<size_t>(*cursor_ - text_.data()); }

  size_t next_start() {
    size_t at = mark_;
    while (at < text_.size() && (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\n' ||
                                 text_[at] == '\r' || text_[at] == ',' || text_[at] == ':'))
      ++at;
    mark_ = read_so_far();
    return at;
  }

  bool fail(size_t at, std::string what) {
    error_at = at;
    error = std::move(what);
    return false;
  }

  // Puts `value` where the parser is: the root, the next element of the open
  // array, or the member just named in the open object.
  std::pair<Json*, JsonPlace*> add(Json value) {
    const size_t at = next_start();
    if (open_.empty()) {
      *root_ = std::move(value);
      *root_place_ = JsonPlace{at, 0, {}};
      return {root_, root_place_};
    }
    Open& top = open_.back();
    top.place->items.push_back(JsonPlace{at, name_at_, {}});
    if (top.value->is_array()) {
      top.value->push_back(std::move(value));
      return {&top.value->back(), &top.place->items.back()};
    }
    Json& member = (*top.value)[name_];
    member = std::move(value);
    return {&member, &top.place->items.back()};
  }

  bool scalar(Json value) {
    add(std::move(value));
    return true;
  }

  bool open(Json container) {
    if (open_.size() >= kMaxJsonDepth)
      return fail(next_start(), "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    const auto [value, place] = add(std::move(container));
    open_.push_back({value, place});
    return true;
  }

  bool close() {
    open_.pop_back();
    mark_ = read_so_far();
    return true;
  }

  const std::string& text_;
  const char* const* cursor_;
  Json* root_;
  JsonPlace* root_place_;
  std::vector<Open> open_;
  std::string name_;
  size_t name_at_ = 0;
  size_t mark_ = 0;  // how far the parser had read when last heard from
};

}  // namespace

bool parse_located_json(const std::string& text, Json* value, JsonPlace* place, size_t* error_at,
                        std::string* error) {
  const char* cursor = text.data();
  PlaceBuilder builder(text, &cursor, value, place);
  const CountingIterator first(text.data(), &cursor), last(text.data() + text.size(), &cursor);
  if (Json::sax_parse(first, last, &builder)) return true;
  *error_at = builder.error_at;
  *error = builder.error;
  return false;
}

std::string in_quotes(const std::string& text) {
  size_t cut = std::min<size_t>(text.size(), 40);
  while (cut < text.size() && cut > 0 && (text[cut] & 0xc0) == 0x80) --cut;  // not inside a character
  std::string out = "\"";
  for (size_t i = 0; i < cut; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out += c < 0x20 || c == 0x7f ? '?' : text[i];
  }
  return out + (cut < text.size() ? "...\"" : "\"");
}

TextPosition position_of(const std::string& text, size_t offset) {
  TextPosition position;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      position.column = 1;
    } else {
      ++position.column;
    }
  }
  return position;
}
