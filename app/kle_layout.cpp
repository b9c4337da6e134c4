// Keyboard-layout-editor raw data: an array whose first element may be an
// object about the whole board, and whose other elements are rows. A row
// holds key legends (strings, the legend positions split by newlines) and
// property objects that change the keys after them. The running state
// follows the editor: "x" and "y" move the next key, "w", "h", "x2", "y2",
// "w2", "h2" shape it alone, "r", "rx", "ry" (only at a row's start) turn the
// keys after them around (rx, ry) and move the next key to that centre, and
// each row starts one unit lower, back at rx. Decals ("d") are not keys.
// Codes come from legends: a KEY_* name on any legend position first, then
// the legend table, with modifiers taking their board half's side.
#include "key_names.h"
#include "layout_file.h"
#include "layout_reading.h"
#include "legend_codes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

struct Cursor {
  double x = 0, y = 0;
  double w = 1, h = 1, x2 = 0, y2 = 0, w2 = 0, h2 = 0;  // w2, h2 0: as w, h
  double r = 0, rx = 0, ry = 0;
  bool decal = false;

  void next_key() {
    x += w;
    w = h = 1;
    x2 = y2 = w2 = h2 = 0;
    decal = false;
  }
  void next_row() {
    y += 1;
    x = rx;
  }
};

struct KleKey {
  SourceKey source;
  std::vector<std::string> legends;  // cleaned, one per legend position
  bool coded = false;                // a KEY_* legend gave the code
};

bool apply_rotation(Members& m, bool row_start, Cursor* c, Fault* fault) {
  bool moved = false;
  for (const char* name : {"r", "rx", "ry"}) {
    const JsonPlace* place = nullptr;
    if (m.find(name, &place) == nullptr) continue;
    if (!row_start) return fail(fault, place->at, std::string("\"") + name + "\" may only stand at the start of a row");
    if (std::string(name) != "r") moved = true;
  }
  if (!m.number("r", -360, 360, &c->r) || !m.number("rx", -kMaxCoordinate, kMaxCoordinate, &c->rx) ||
      !m.number("ry", -kMaxCoordinate, kMaxCoordinate, &c->ry))
    return false;
  if (moved) {
    c->x = c->rx;
    c->y = c->ry;
  }
  return true;
}

bool apply_properties(const Json& value, const JsonPlace& place, bool row_start, Cursor* c, Fault* fault) {
  Members m(value, place, "a property object", fault);
  if (!m.ok() || !apply_rotation(m, row_start, c, fault)) return false;
  double dx = 0, dy = 0, w = 0, h = 0;
  if (!m.number("x", -kMaxCoordinate, kMaxCoordinate, &dx) || !m.number("y", -kMaxCoordinate, kMaxCoordinate, &dy) ||
      !m.number("w", kMinKeySide, kMaxPictureWidth, &w) || !m.number("h", kMinKeySide, kMaxPictureHeight, &h))
    return false;
  c->x += dx;
  c->y += dy;
  if (w > 0) c->w = c->w2 = w;
  if (h > 0) c->h = c->h2 = h;
  if (!m.number("x2", -kMaxCoordinate, kMaxCoordinate, &c->x2) ||
      !m.number("y2", -kMaxCoordinate, kMaxCoordinate, &c->y2) ||
      !m.number("w2", kMinKeySide, kMaxPictureWidth, &c->w2) || !m.number("h2", kMinKeySide, kMaxPictureHeight, &c->h2))
    return false;
  const JsonPlace* decal_place = nullptr;
  if (const Json* decal = m.find("d", &decal_place)) {
    if (!decal->is_boolean())
      return fail(fault, decal_place->at, "\"d\" must be a boolean, not " + json_type_name(*decal));
    c->decal = decal->get<bool>();
  }
  return true;
}

// A legend as text: the few HTML entities the editor's files use decoded,
// <br> as a space, other tags dropped, white space trimmed.
std::string cleaned(const std::string& legend) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&amp;", "&"},  {"&lt;", "<"},  {"&gt;", ">"},  {"&quot;", "\""},  {"&nbsp;", " "},
      {"&uarr;", "\xe2\x86\x91"}, {"&darr;", "\xe2\x86\x93"}, {"&larr;", "\xe2\x86\x90"},
      {"&rarr;", "\xe2\x86\x92"},
  };
  std::string out;
  for (size_t i = 0; i < legend.size();) {
    if (legend[i] == '<') {
      const size_t end = legend.find('>', i);
      if (end != std::string::npos) {
        const std::string tag = legend.substr(i, end + 1 - i);
        if (tag == "<br>" || tag == "<br/>" || tag == "<br />") out += ' ';
        i = end + 1;
        continue;
      }
    }
    bool entity = false;
    for (const auto& [name, text] : kEntities) {
      if (legend.compare(i, std::char_traits<char>::length(name), name) != 0) continue;
      out += text;
      i += std::char_traits<char>::length(name);
      entity = true;
      break;
    }
    if (!entity) out += legend[i++];
  }
  const size_t first = out.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  return out.substr(first, out.find_last_not_of(" \t\r") + 1 - first);
}

std::vector<std::string> legend_positions(const std::string& text) {
  std::vector<std::string> legends;
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    legends.push_back(cleaned(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) return legends;
    start = end + 1;
  }
}

bool is_key_name(const std::string& legend) { return legend.compare(0, 4, "KEY_") == 0; }

// What the key shows: its legends but KEY_* names, one a line; a key that
// bears only a name shows it without "KEY_". An '@' is doubled, so that FLTK
// draws it instead of taking it for a symbol.
std::string shown_legend(const std::vector<std::string>& legends) {
  std::string shown, name;
  for (const std::string& legend : legends) {
    if (legend.empty()) continue;
    if (is_key_name(legend)) {
      if (name.empty()) name = legend.substr(4);
      continue;
    }
    shown += (shown.empty() ? "" : "\n") + legend;
  }
  if (shown.empty()) shown = name;
  size_t cut = std::min(shown.size(), kMaxLegendBytes / 2);
  while (cut < shown.size() && cut > 0 && (shown[cut] & 0xc0) == 0x80) --cut;  // not inside a character
  std::string escaped;
  for (size_t i = 0; i < cut; ++i) escaped += shown[i] == '@' ? "@@" : std::string(1, shown[i]);
  return escaped;
}

size_t characters(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

bool make_key(const std::string& text, const JsonPlace& place, const Cursor& c, size_t row, size_t index,
              KleKey* out, Fault* fault) {
  if (std::abs(c.x) > kMaxCoordinate || std::abs(c.y) > kMaxCoordinate)
    return fail(fault, place.at,
                "the key stands at x " + number_text(c.x) + ", y " + number_text(c.y) + "; keys must stay within " +
                    number_text(kMaxCoordinate) + " units of the origin");
  SourceKey& source = out->source;
  source.at = place.at;
  source.name = "row " + std::to_string(row) + ", key " + std::to_string(index);
  LayoutKey& key = source.key;
  key.rect = {c.x, c.y, c.w, c.h};
  const double w2 = c.w2 > 0 ? c.w2 : c.w, h2 = c.h2 > 0 ? c.h2 : c.h;
  if (c.x2 != 0 || c.y2 != 0 || w2 != c.w || h2 != c.h) key.second = {c.x + c.x2, c.y + c.y2, w2, h2};
  if (c.r != 0) {
    key.angle = c.r;
    key.rotate_x = c.rx;
    key.rotate_y = c.ry;
  }
  out->legends = legend_positions(text);
  for (const std::string& legend : out->legends) {
    if (!is_key_name(legend)) {
      if (!legend.empty()) source.written_legend += (source.written_legend.empty() ? "" : " ") + legend;
      continue;
    }
    const int code = key_code_named(legend);
    if (code == 0) return fail(fault, place.at, "unknown key name " + in_quotes(legend));
    if (!out->coded) key.evdev = code;
    out->coded = true;
  }
  key.legend = shown_legend(out->legends);
  // Short legends in the size of letters, words smaller, as the presets do.
  key.label_size = characters(key.legend) <= 3 && key.legend.find('\n') == std::string::npos ? 14 : 10;
  return true;
}

bool read_rows(const Json& rows, const JsonPlace& place, std::vector<KleKey>* keys, Fault* fault) {
  Cursor c;
  size_t row_number = 0, i = 0;
  for (const Json& row : rows) {
    const JsonPlace& row_place = place.items[i++];
    if (row.is_object() && i == 1) continue;  // about the whole board
    if (!row.is_array())
      return fail(fault, row_place.at, "a row must be an array, not " + json_type_name(row));
    ++row_number;
    size_t key_number = 0, j = 0;
    for (const Json& item : row) {
      const JsonPlace& item_place = row_place.items[j++];
      if (item.is_object()) {
        if (!apply_properties(item, item_place, j == 1, &c, fault)) return false;
        continue;
      }
      if (!item.is_string())
        return fail(fault, item_place.at,
                    "a row holds legends (strings) and property objects, not " + json_type_name(item));
      ++key_number;
      if (!c.decal) {
        if (keys->size() >= kMaxLayoutKeys) return fail(fault, item_place.at, "more than 512 keys");
        keys->emplace_back();
        if (!make_key(item.get_ref<const std::string&>(), item_place, c, row_number, key_number, &keys->back(), fault))
          return false;
      }
      c.next_key();
    }
    c.next_row();
  }
  return true;
}

bool is_typing_key(int code) {
  return (code >= 2 && code <= 13) || (code >= 16 && code <= 27) || (code >= 30 && code <= 41) ||
         (code >= 43 && code <= 53) || code == 57;
}

KeyRole role_of(int code) {
  if (code == key_code_named("KEY_ESC") || code == key_code_named("KEY_BACKSPACE")) return KeyRole::red;
  return code == 0 || is_typing_key(code) ? KeyRole::grey : KeyRole::blue;
}

// The codes all of a key's legends may stand for, in the order of the first
// legend that has any; with no code common to all, the first legend's.
std::vector<int> candidates(const KleKey& key, BoardHalf half) {
  std::vector<std::vector<int>> lists;
  for (const std::string& legend : key.legends) {
    std::vector<int> codes = codes_for_legend(legend, half);
    if (!codes.empty()) lists.push_back(std::move(codes));
  }
  const bool blank = std::all_of(key.legends.begin(), key.legends.end(), [](const std::string& l) { return l.empty(); });
  if (lists.empty() && blank && key.source.key.rect.w >= 3) return {key_code_named("KEY_SPACE")};
  if (lists.empty()) return {};
  std::vector<int> common;
  for (const int code : lists.front()) {
    const bool everywhere = std::all_of(lists.begin() + 1, lists.end(), [code](const std::vector<int>& list) {
      return std::find(list.begin(), list.end(), code) != list.end();
    });
    if (everywhere) common.push_back(code);
  }
  return common.empty() ? lists.front() : common;
}

// Codes from the table for the keys without a KEY_* legend, in file order,
// each taking the first of its candidates that no key holds yet.
void code_from_legends(std::vector<KleKey>* keys) {
  Layout board;
  for (const KleKey& key : *keys) board.keys.push_back(key.source.key);
  const PixelRect bounds = key_bounds(board);
  std::set<int> taken;
  for (const KleKey& key : *keys)
    if (key.coded) taken.insert(key.source.key.evdev);
  for (KleKey& key : *keys) {
    if (key.coded) continue;
    const PixelRect at = key_bounds(key.source.key);
    const BoardHalf half = 2 * at.x + at.w < 2 * bounds.x + bounds.w ? BoardHalf::left : BoardHalf::right;
    for (const int code : candidates(key, half)) {
      if (taken.insert(code).second) {
        key.source.key.evdev = code;
        break;
      }
    }
  }
}

}  // namespace

bool read_kle_keys(const Json& rows, const JsonPlace& place, std::vector<SourceKey>* keys, Fault* fault) {
  std::vector<KleKey> read;
  if (!read_rows(rows, place, &read, fault)) return false;
  code_from_legends(&read);
  for (KleKey& key : read) {
    key.source.key.role = role_of(key.source.key.evdev);
    keys->push_back(std::move(key.source));
  }
  return true;
}
