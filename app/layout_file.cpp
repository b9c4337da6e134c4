// Reading a layout file: the JSON text with places, then the own format or
// the editor's rows, then the checks on the whole layout (keys at all, not too
// many, no physical key twice, a picture that fits) and the move of the
// picture to (0, 0). Writing one: the own format, one key a line.
#include "layout_file.h"

#include "key_names.h"
#include "layout_reading.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Reads layout text into a Layout and writes a Layout back as text. Both input formats fill one
// list of SourceKeys, each keeping its offset in the text, so later checks can still point at the
// key at fault. The first failure stops the read and travels up in a single Fault, which
// read_layout_text turns into a line and column. Only a list that passed the checks is copied to
// the caller's Layout, where rotated keys are re-centred first and the whole picture is shifted
// last.
const char* const kRoleNames[] = {"grey", "blue", "red"};  // in KeyRole's order

bool read_rect(Members& m, KeyRect* rect) {
  return m.number("x", -kMaxCoordinate, kMaxCoordinate, &rect->x, true) &&
         m.number("y", -kMaxCoordinate, kMaxCoordinate, &rect->y, true) &&
         m.number("w", kMinKeySide, kMaxPictureWidth, &rect->w) &&
         m.number("h", kMinKeySide, kMaxPictureHeight, &rect->h);
}

// Starts from a 1 x 1 part because a KeyRect's own default, w 0, means no second part. kMinKeySide
// is above 0, so has_second() holds for a part read here.
bool read_second(const Json& value, const JsonPlace& place, KeyRect* rect, Fault* fault) {
  Members m(value, place, "\"second\"", fault);
  *rect = {0, 0, 1, 1};
  return m.ok() && read_rect(m, rect) && m.all_known();
}

// The centre is in the file's own coordinates, before the picture is moved. An angle of 0 is
// accepted, and the key then counts as not rotated.
bool read_rotation(const Json& value, const JsonPlace& place, LayoutKey* key, Fault* fault) {
  Members m(value, place, "\"rotation\"", fault);
  return m.ok() && m.number("angle", -360, 360, &key->angle, true) &&
         m.number("x", -kMaxCoordinate, kMaxCoordinate, &key->rotate_x, true) &&
         m.number("y", -kMaxCoordinate, kMaxCoordinate, &key->rotate_y, true) && m.all_known();
}

// A key without "key" is fine: evdev stays 0 and the key is later listed in the notes. A name that
// is given but unknown is an error, so a misspelling does not silently become a hatched key.
bool read_code(Members& m, LayoutKey* key, Fault* fault) {
  std::string name;
  bool given = false;
  if (!m.text("key", kMaxLegendBytes, &name, &given)) return false;
  if (!given) return true;
  key->evdev = key_code_named(name);
  const JsonPlace* place = nullptr;
  // Looked up again only for its place in the text, which the error message needs.
  m.find("key", &place);
  return key->evdev != 0 || fail(fault, place->at, "unknown key name " + in_quotes(name));
}

bool read_role(Members& m, KeyRole* role, Fault* fault) {
  std::string name;
  bool given = false;
  if (!m.text("role", kMaxLegendBytes, &name, &given)) return false;
  if (!given) return true;
  // The index is the enum value, so the names must stay in KeyRole's order: "blue" is found at 1
  // and becomes KeyRole::blue.
  for (size_t i = 0; i < std::size(kRoleNames); ++i) {
    if (name != kRoleNames[i]) continue;
    *role = static_cast<KeyRole>(i);
    return true;
  }
  const JsonPlace* place = nullptr;
  m.find("role", &place);
  return fail(fault, place->at, "\"role\" must be \"grey\", \"blue\" or \"red\", not " + in_quotes(name));
}

// An object member that is itself an object, read by `read` when present.
template <typename Read>
bool read_part(Members& m, const char* name, Read read) {
  const JsonPlace* place = nullptr;
  const Json* value = m.find(name, &place);
  // An absent member counts as success and leaves the key's defaults, no second part and no
  // rotation.
  return value == nullptr || read(*value, *place);
}

bool read_own_key(const Json& value, const JsonPlace& place, size_t number, SourceKey* out, Fault* fault) {
  out->at = place.at;
  // Keys are numbered from 1 in messages, so the first in the array is "key 1". Place and name are
  // set before anything can fail.
  out->name = "key " + std::to_string(number);
  LayoutKey& key = out->key;
  key.rect = {0, 0, 1, 1};
  Members m(value, place, out->name, fault);
  if (!m.ok() || !read_code(m, &key, fault) || !m.text("legend", kMaxLegendBytes, &key.legend) ||
      !read_rect(m, &key.rect) || !read_role(m, &key.role, fault) ||
      !m.integer("label_size", kMinLabelSize, kMaxLabelSize, &key.label_size))
    return false;
  // Kept apart from the drawn legend because the note on a key without a code quotes this one.
  out->written_legend = key.legend;
  return read_part(m, "second", [&](const Json& v, const JsonPlace& p) { return read_second(v, p, &key.second, fault); }) &&
         read_part(m, "rotation", [&](const Json& v, const JsonPlace& p) { return read_rotation(v, p, &key, fault); }) &&
         m.all_known();
}

bool read_own_keys(const Json& root, const JsonPlace& place, std::vector<SourceKey>* keys, size_t* before_indicators,
                   Fault* fault) {
  Members m(root, place, "the layout", fault);
  std::string schema;
  // "$schema" is accepted and its text dropped; its limit is that of the whole file.
  if (!m.ok() || !m.text("$schema", kMaxLayoutFileBytes, &schema)) return false;
  const JsonPlace* list_place = nullptr;
  const Json* list = m.find("keys", &list_place);
  if (list == nullptr) return fail(fault, place.at, "\"keys\" is missing: an array of keys");
  if (!list->is_array()) return fail(fault, list_place->at, "\"keys\" must be an array, not " + json_type_name(*list));
  // Checked before any key is read. The places run parallel to the array, so index 512 is the
  // 513th key, the first one too many.
  if (list->size() > kMaxLayoutKeys) return fail(fault, list_place->items[kMaxLayoutKeys].at, "more than 512 keys");
  for (size_t i = 0; i < list->size(); ++i) {
    keys->emplace_back();
    if (!read_own_key((*list)[i], list_place->items[i], i + 1, &keys->back(), fault)) return false;
  }
  // The key count is both the starting value and the upper limit, so this must follow the list:
  // with 106 keys, 0 to 106 is allowed.
  int before = static_cast<int>(list->size());
  if (!m.integer("keys_before_indicators", 0, before, &before)) return false;
  *before_indicators = static_cast<size_t>(before);
  return m.all_known();
}

// Used for a second place inside a message, whose prefix already holds the first.
std::string where(const std::string& text, size_t offset) {
  const TextPosition position = position_of(text, offset);
  return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}

// The whole layout: keys at all, no physical key twice, a picture that fits.
bool check_keys(const std::vector<SourceKey>& keys, const std::string& text, size_t layout_at, Fault* fault) {
  if (keys.empty()) return fail(fault, layout_at, "the layout has no keys");
  std::map<int, size_t> first_at;
  Layout picture;
  for (const SourceKey& source : keys) {
    const int code = source.key.evdev;
    // emplace() leaves an existing entry alone, so first_at still holds the first key's offset for
    // the message. Keys of code 0 are exempt and may be many.
    if (code > 0 && !first_at.emplace(code, source.at).second)
      return fail(fault, source.at,
                  key_name(code) + " is on two keys (the first at " + where(text, first_at[code]) + ")");
    picture.keys.push_back(source.key);
    // Measured again after each key, so the error names the key that made the picture too big. The
    // work grows with the square of the key count, which kMaxLayoutKeys bounds.
    const PixelRect bounds = key_bounds(picture);
    // Limits the picture's extent, not its position: 1600 x 800 pixels still passes, and keys far
    // from the origin do too, as they are moved later.
    if (bounds.w > kMaxPictureWidth * kKeyUnitPx || bounds.h > kMaxPictureHeight * kKeyUnitPx)
      return fail(fault, source.at,
                  "with " + source.name + " the picture is " + number_text(double(bounds.w) / kKeyUnitPx) + " x " +
                      number_text(double(bounds.h) / kKeyUnitPx) + " key units; at most " +
                      number_text(kMaxPictureWidth) + " x " + number_text(kMaxPictureHeight) +
                      " fit a 1920 x 1080 screen");
  }
  return true;
}

void move_by(KeyRect* rect, double dx, double dy) {
  rect->x += dx;
  rect->y += dy;
}

// Turns a rotated key around its own centre instead: the key moves to where
// the turn took its centre, which gives the same picture and keeps every
// coordinate near it, wherever the file put the centre.
void turn_about_own_centre(LayoutKey* key) {
  if (key->angle == 0) return;
  const double a = radians(key->angle), c = std::cos(a), s = std::sin(a);
  // From the rotation centre to the middle of the key's first part.
  const double mx = key->rect.x + key->rect.w / 2 - key->rotate_x, my = key->rect.y + key->rect.h / 2 - key->rotate_y;
  // Turned middle minus old middle. A 1 x 1 key at (0, 0) turned 90 degrees around (0, 0) has its
  // middle go from (0.5, 0.5) to (-0.5, 0.5), so dx is -1 and dy 0.
  const double dx = key->rotate_x + mx * c - my * s - (mx + key->rotate_x);
  const double dy = key->rotate_y + mx * s + my * c - (my + key->rotate_y);
  move_by(&key->rect, dx, dy);
  // The same shift fits the second part, because turning by one angle around another centre
  // differs only by a shift.
  if (key->has_second()) move_by(&key->second, dx, dy);
  // Must come after the move, as it takes the middle of the moved rectangle.
  key->rotate_x = key->rect.x + key->rect.w / 2;
  key->rotate_y = key->rect.y + key->rect.h / 2;
}

// Moves the keys so that the picture's top-left corner is at (0, 0).
void move_to_origin(Layout* layout) {
  const PixelRect bounds = key_bounds(*layout);
  if (bounds.x == 0 && bounds.y == 0) return;
  // The shift is a whole number of pixels: a picture starting at pixel -40 moves by 1 unit.
  const double dx = -double(bounds.x) / kKeyUnitPx, dy = -double(bounds.y) / kKeyUnitPx;
  for (LayoutKey& key : layout->keys) {
    move_by(&key.rect, dx, dy);
    if (key.has_second()) move_by(&key.second, dx, dy);
    // The centre has to move with its key, or a rotated key would land elsewhere.
    key.rotate_x += dx;
    key.rotate_y += dy;
  }
}

// Takes the key as read, so x and y are those from before the turn and the shift, not those of the
// finished Layout.
std::string unmapped_note(const std::string& file, const std::string& text, const SourceKey& source) {
  const TextPosition at = position_of(text, source.at);
  return file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + source.name + " at x " +
         number_text(source.key.rect.x) + ", y " + number_text(source.key.rect.y) + ": no key code for " +
         in_quotes(source.written_legend) + "; drawn hatched, not counted";
}

bool read_keys(const std::string& text, std::vector<SourceKey>* keys, size_t* before_indicators, Fault* fault) {
  Json root;
  JsonPlace place;
  if (!parse_located_json(text, &root, &place, &fault->at, &fault->what)) return false;
  if (root.is_object()) return read_own_keys(root, place, keys, before_indicators, fault);
  // Rows give no indicator position, so *before_indicators keeps the caller's value, which means
  // all keys come first.
  if (root.is_array()) return read_kle_keys(root, place, keys, fault);
  return fail(fault, place.at,
              "a layout is an object with \"keys\" or keyboard-layout-editor rows (an array), not " +
                  json_type_name(root));
}

// A number as JSON: whole numbers without a fraction.
Json unit_value(double units) {
  // 13.0 is written as 13, while 1.75 stays a fraction. The size limit keeps the cast within
  // int64_t.
  if (units == std::floor(units) && std::abs(units) < 1e9) return static_cast<int64_t>(units);
  return units;
}

Json rect_members(const KeyRect& rect) {
  return Json{{"x", unit_value(rect.x)}, {"y", unit_value(rect.y)}, {"w", unit_value(rect.w)}, {"h", unit_value(rect.h)}};
}

// Members that say nothing are left out: no "key" for code 0, no "second", no "rotation". Reading
// the text back gives the same defaults.
Json key_object(const LayoutKey& key) {
  Json out = Json::object();
  if (key.evdev > 0) out["key"] = key_name(key.evdev);
  out["legend"] = key.legend;
  out.update(rect_members(key.rect));
  out["role"] = kRoleNames[static_cast<int>(key.role)];
  out["label_size"] = key.label_size;
  if (key.has_second()) out["second"] = rect_members(key.second);
  if (key.angle != 0)
    out["rotation"] = {{"angle", unit_value(key.angle)}, {"x", unit_value(key.rotate_x)}, {"y", unit_value(key.rotate_y)}};
  return out;
}

}  // namespace

bool read_layout_text(const std::string& text, const std::string& file_name, Layout* layout, LayoutNotes* notes,
                      std::string* error) {
  std::vector<SourceKey> keys;
  size_t before_indicators = static_cast<size_t>(-1);
  Fault fault;
  // check_keys runs only after a good read. Its 0 places the "no keys" error at the start of the
  // text.
  if (!read_keys(text, &keys, &before_indicators, &fault) || !check_keys(keys, text, 0, &fault)) {
    const TextPosition at = position_of(text, fault.at);
    *error = file_name + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + fault.what;
    return false;
  }
  // From here on nothing fails. Until now *layout and *notes were untouched, so a refused text
  // leaves the caller's old values.
  layout->name = file_name;
  layout->keys.clear();
  layout->keys_before_indicators = before_indicators;
  notes->unmapped.clear();
  for (const SourceKey& source : keys) {
    layout->keys.push_back(source.key);
    if (source.key.evdev == 0) notes->unmapped.push_back(unmapped_note(file_name, text, source));
  }
  // Must precede the shift: the bounds are then measured on the re-centred keys.
  for (LayoutKey& key : layout->keys) turn_about_own_centre(&key);
  move_to_origin(layout);
  return true;
}

bool read_layout_file(const std::string& path, Layout* layout, LayoutNotes* notes, std::string* error) {
  // The file is closed on every return; unique_ptr does not call fclose for a null pointer.
  const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  // One byte more than allowed, so a file that is too large shows itself without asking for its
  // size, while one of exactly 1 MiB passes.
  std::string text(kMaxLayoutFileBytes + 1, '\0');
  const size_t size = std::fread(&text[0], 1, text.size(), file.get());
  // Tested before the size, because a failed read also returns few bytes and would pass for a
  // short file.
  if (std::ferror(file.get())) {
    *error = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  if (size > kMaxLayoutFileBytes) {
    *error = path + ":1:1: the file is larger than 1 MiB, more than a layout of 512 keys needs";
    return false;
  }
  // Cuts off the unused zero bytes, which would otherwise reach the parser as text.
  text.resize(size);
  return read_layout_text(text, path, layout, notes, error);
}

bool names_layout_file(const std::string& value) { return value.find_first_of("/\\.") != std::string::npos; }

bool read_named_layout(const std::string& name, Layout* layout, LayoutNotes* notes, std::string* error) {
  // Cleared here because a preset writes no notes and old ones would remain.
  notes->unmapped.clear();
  // A plain word that is no preset falls through and is tried as a file path, so a mistyped preset
  // name ends as a file that cannot be read.
  if (!names_layout_file(name) && preset_layout(name, layout)) return true;
  if (read_layout_file(name, layout, notes, error)) return true;
  *error = "tastomat: " + *error;
  return false;
}

std::string layout_file_text(const Layout& layout) {
  std::string out = "{\n";
  // Written only when some keys follow the panel: spec gives 104 of its 106, while a count not
  // below the key count already means all.
  if (layout.keys_before_indicators < layout.keys.size())
    out += "  \"keys_before_indicators\": " + std::to_string(layout.keys_before_indicators) + ",\n";
  out += "  \"keys\": [\n";
  // Each key is dumped without indentation to stay on one line. Bytes that are not UTF-8 are
  // replaced, where the default handler would throw. The last key gets no comma, which JSON
  // forbids there.
  for (size_t i = 0; i < layout.keys.size(); ++i)
    out += "    " + key_object(layout.keys[i]).dump(-1, ' ', false, Json::error_handler_t::replace) +
           (i + 1 < layout.keys.size() ? ",\n" : "\n");
  return out + "  ]\n}\n";
}
