// The legend table: one row per legend, with the one or two key names it may
// stand for. Rows marked `sided` name the left key first; a key in the
// board's right half tries them the other way round.
#include "legend_codes.h"

#include "key_names.h"

#include <cctype>
#include <iterator>
#include <map>

namespace {

// Turns the text printed on a key into the key codes it may stand for. codes_for_legend folds the
// text to the table's spelling, finds its row through a map built over kLegends on first use, and
// has key_code_named turn the row's key names into codes. The result is ordered, first choice in
// front, and the half of the board the key sits in changes that order for sided rows alone. A
// legend without a row gives an empty list, not an error. Table and map stay unchanged once built,
// so calls share no other state.
struct LegendRow {
  // Must be spelt exactly as folded() would leave it, because the lookup compares whole strings: a
  // row written "Caps Lock" or with two spaces could never be found. Other spellings of a key,
  // such as "capslk", need rows of their own.
  const char* legend;  // lower case, single spaces
  // The choice listed first when the board half does not matter. Digits put the main row here, but
  // "+" and "*" put the keypad here. A key bearing both "=" and "+" still has just one code common
  // to its two rows, KEY_EQUAL, though it stands second in the row for "+".
  const char* first;
  // Where it is set, both codes are returned, so the row offers a choice and does not settle it.
  const char* second;  // null: the legend stands for one key
  // Read only when second is set. It must stay false for pairs that are not left and right, such
  // as "1" with KEY_1 and KEY_KP1, or keys in the right half would get the keypad code first.
  bool sided;
};

// Names the flag in the modifier rows, so that the pairs whose order depends on the board half
// stand out from the plain false of the others.
constexpr bool kSided = true;

// Digits and the navigation legends also sit on keypad keys: a key that bears
// both "7" and "Home" is the keypad's 7, the one code both rows share.
constexpr LegendRow kLegends[] = {
    // Letters.
    {"a", "KEY_A", nullptr, false}, {"b", "KEY_B", nullptr, false}, {"c", "KEY_C", nullptr, false},
    {"d", "KEY_D", nullptr, false}, {"e", "KEY_E", nullptr, false}, {"f", "KEY_F", nullptr, false},
    {"g", "KEY_G", nullptr, false}, {"h", "KEY_H", nullptr, false}, {"i", "KEY_I", nullptr, false},
    {"j", "KEY_J", nullptr, false}, {"k", "KEY_K", nullptr, false}, {"l", "KEY_L", nullptr, false},
    {"m", "KEY_M", nullptr, false}, {"n", "KEY_N", nullptr, false}, {"o", "KEY_O", nullptr, false},
    {"p", "KEY_P", nullptr, false}, {"q", "KEY_Q", nullptr, false}, {"r", "KEY_R", nullptr, false},
    {"s", "KEY_S", nullptr, false}, {"t", "KEY_T", nullptr, false}, {"u", "KEY_U", nullptr, false},
    {"v", "KEY_V", nullptr, false}, {"w", "KEY_W", nullptr, false}, {"x", "KEY_X", nullptr, false},
    {"y", "KEY_Y", nullptr, false}, {"z", "KEY_Z", nullptr, false},
    // Digits (main row first, then keypad) and the symbols shifted onto them.
    {"1", "KEY_1", "KEY_KP1", false}, {"2", "KEY_2", "KEY_KP2", false}, {"3", "KEY_3", "KEY_KP3", false},
    {"4", "KEY_4", "KEY_KP4", false}, {"5", "KEY_5", "KEY_KP5", false}, {"6", "KEY_6", "KEY_KP6", false},
    {"7", "KEY_7", "KEY_KP7", false}, {"8", "KEY_8", "KEY_KP8", false}, {"9", "KEY_9", "KEY_KP9", false},
    {"0", "KEY_0", "KEY_KP0", false},
    {"!", "KEY_1", nullptr, false}, {"@", "KEY_2", nullptr, false}, {"#", "KEY_3", nullptr, false},
    {"$", "KEY_4", nullptr, false}, {"%", "KEY_5", nullptr, false}, {"^", "KEY_6", nullptr, false},
    {"&", "KEY_7", nullptr, false}, {"*", "KEY_KPASTERISK", "KEY_8", false}, {"(", "KEY_9", nullptr, false},
    {")", "KEY_0", nullptr, false},
    // Punctuation.
    {"`", "KEY_GRAVE", nullptr, false}, {"~", "KEY_GRAVE", nullptr, false},
    {"-", "KEY_MINUS", "KEY_KPMINUS", false}, {"_", "KEY_MINUS", nullptr, false},
    {"=", "KEY_EQUAL", "KEY_KPEQUAL", false}, {"+", "KEY_KPPLUS", "KEY_EQUAL", false},
    {"[", "KEY_LEFTBRACE", nullptr, false}, {"{", "KEY_LEFTBRACE", nullptr, false},
    {"]", "KEY_RIGHTBRACE", nullptr, false}, {"}", "KEY_RIGHTBRACE", nullptr, false},
    {"\\", "KEY_BACKSLASH", nullptr, false}, {"|", "KEY_BACKSLASH", nullptr, false},
    {";", "KEY_SEMICOLON", nullptr, false}, {":", "KEY_SEMICOLON", nullptr, false},
    {"'", "KEY_APOSTROPHE", nullptr, false}, {"\"", "KEY_APOSTROPHE", nullptr, false},
    {",", "KEY_COMMA", nullptr, false}, {"<", "KEY_COMMA", nullptr, false},
    {".", "KEY_DOT", "KEY_KPDOT", false}, {">", "KEY_DOT", nullptr, false},
    {"/", "KEY_SLASH", "KEY_KPSLASH", false}, {"?", "KEY_SLASH", nullptr, false},
    // Editing and lock keys.
    {"esc", "KEY_ESC", nullptr, false}, {"escape", "KEY_ESC", nullptr, false},
    {"tab", "KEY_TAB", nullptr, false}, {"\xe2\x87\xa5", "KEY_TAB", nullptr, false},  // ⇥
    {"caps lock", "KEY_CAPSLOCK", nullptr, false}, {"capslock", "KEY_CAPSLOCK", nullptr, false},
    {"caps", "KEY_CAPSLOCK", nullptr, false}, {"capslk", "KEY_CAPSLOCK", nullptr, false},
    {"caps lk", "KEY_CAPSLOCK", nullptr, false}, {"\xe2\x87\xaa", "KEY_CAPSLOCK", nullptr, false},  // ⇪
    {"backspace", "KEY_BACKSPACE", nullptr, false}, {"back space", "KEY_BACKSPACE", nullptr, false},
    {"bksp", "KEY_BACKSPACE", nullptr, false}, {"bkspc", "KEY_BACKSPACE", nullptr, false},
    {"\xe2\x8c\xab", "KEY_BACKSPACE", nullptr, false},  // ⌫
    {"enter", "KEY_ENTER", "KEY_KPENTER", false}, {"return", "KEY_ENTER", "KEY_KPENTER", false},
    {"ent", "KEY_ENTER", "KEY_KPENTER", false}, {"\xe2\x86\xb5", "KEY_ENTER", "KEY_KPENTER", false},  // ↵
    {"\xe2\x8f\x8e", "KEY_ENTER", "KEY_KPENTER", false},                                              // ⏎
    {"space", "KEY_SPACE", nullptr, false}, {"spacebar", "KEY_SPACE", nullptr, false},
    {"space bar", "KEY_SPACE", nullptr, false},
    {"num lock", "KEY_NUMLOCK", nullptr, false}, {"numlock", "KEY_NUMLOCK", nullptr, false},
    {"num lk", "KEY_NUMLOCK", nullptr, false}, {"numlk", "KEY_NUMLOCK", nullptr, false},
    {"num", "KEY_NUMLOCK", nullptr, false},
    {"scroll lock", "KEY_SCROLLLOCK", nullptr, false}, {"scrolllock", "KEY_SCROLLLOCK", nullptr, false},
    {"scroll", "KEY_SCROLLLOCK", nullptr, false}, {"scrlk", "KEY_SCROLLLOCK", nullptr, false},
    {"scr lk", "KEY_SCROLLLOCK", nullptr, false}, {"slck", "KEY_SCROLLLOCK", nullptr, false},
    {"print screen", "KEY_SYSRQ", nullptr, false}, {"printscreen", "KEY_SYSRQ", nullptr, false},
    {"print", "KEY_SYSRQ", nullptr, false}, {"prtsc", "KEY_SYSRQ", nullptr, false},
    {"prt sc", "KEY_SYSRQ", nullptr, false}, {"prtscn", "KEY_SYSRQ", nullptr, false},
    {"prt scn", "KEY_SYSRQ", nullptr, false}, {"psc", "KEY_SYSRQ", nullptr, false},
    {"sysrq", "KEY_SYSRQ", nullptr, false},
    {"pause", "KEY_PAUSE", nullptr, false}, {"break", "KEY_PAUSE", nullptr, false},
    {"pause break", "KEY_PAUSE", nullptr, false}, {"pause/break", "KEY_PAUSE", nullptr, false},
    // Navigation (the keypad's second meanings next).
    {"insert", "KEY_INSERT", "KEY_KP0", false}, {"ins", "KEY_INSERT", "KEY_KP0", false},
    {"delete", "KEY_DELETE", "KEY_KPDOT", false}, {"del", "KEY_DELETE", "KEY_KPDOT", false},
    {"home", "KEY_HOME", "KEY_KP7", false}, {"end", "KEY_END", "KEY_KP1", false},
    {"page up", "KEY_PAGEUP", "KEY_KP9", false}, {"pageup", "KEY_PAGEUP", "KEY_KP9", false},
    {"pgup", "KEY_PAGEUP", "KEY_KP9", false}, {"pg up", "KEY_PAGEUP", "KEY_KP9", false},
    {"page down", "KEY_PAGEDOWN", "KEY_KP3", false}, {"pagedown", "KEY_PAGEDOWN", "KEY_KP3", false},
    {"pgdn", "KEY_PAGEDOWN", "KEY_KP3", false}, {"pg dn", "KEY_PAGEDOWN", "KEY_KP3", false},
    {"up", "KEY_UP", "KEY_KP8", false}, {"\xe2\x86\x91", "KEY_UP", "KEY_KP8", false},          // ↑
    {"down", "KEY_DOWN", "KEY_KP2", false}, {"\xe2\x86\x93", "KEY_DOWN", "KEY_KP2", false},    // ↓
    {"left", "KEY_LEFT", "KEY_KP4", false}, {"\xe2\x86\x90", "KEY_LEFT", "KEY_KP4", false},    // ←
    {"right", "KEY_RIGHT", "KEY_KP6", false}, {"\xe2\x86\x92", "KEY_RIGHT", "KEY_KP6", false}, // →
    // Modifiers and the menu key.
    {"shift", "KEY_LEFTSHIFT", "KEY_RIGHTSHIFT", kSided},
    {"\xe2\x87\xa7", "KEY_LEFTSHIFT", "KEY_RIGHTSHIFT", kSided},  // ⇧
    {"ctrl", "KEY_LEFTCTRL", "KEY_RIGHTCTRL", kSided}, {"control", "KEY_LEFTCTRL", "KEY_RIGHTCTRL", kSided},
    {"ctl", "KEY_LEFTCTRL", "KEY_RIGHTCTRL", kSided},
    {"\xe2\x8c\x83", "KEY_LEFTCTRL", "KEY_RIGHTCTRL", kSided},  // ⌃
    {"alt", "KEY_LEFTALT", "KEY_RIGHTALT", kSided}, {"option", "KEY_LEFTALT", "KEY_RIGHTALT", kSided},
    {"opt", "KEY_LEFTALT", "KEY_RIGHTALT", kSided},
    {"\xe2\x8c\xa5", "KEY_LEFTALT", "KEY_RIGHTALT", kSided},  // ⌥
    {"altgr", "KEY_RIGHTALT", nullptr, false}, {"alt gr", "KEY_RIGHTALT", nullptr, false},
    {"win", "KEY_LEFTMETA", "KEY_RIGHTMETA", kSided}, {"windows", "KEY_LEFTMETA", "KEY_RIGHTMETA", kSided},
    {"super", "KEY_LEFTMETA", "KEY_RIGHTMETA", kSided}, {"meta", "KEY_LEFTMETA", "KEY_RIGHTMETA", kSided},
    {"cmd", "KEY_LEFTMETA", "KEY_RIGHTMETA", kSided}, {"command", "KEY_LEFTMETA", "KEY_RIGHTMETA", kSided},
    {"gui", "KEY_LEFTMETA", "KEY_RIGHTMETA", kSided}, {"os", "KEY_LEFTMETA", "KEY_RIGHTMETA", kSided},
    {"\xe2\x8c\x98", "KEY_LEFTMETA", "KEY_RIGHTMETA", kSided},  // ⌘
    {"menu", "KEY_COMPOSE", nullptr, false}, {"app", "KEY_COMPOSE", nullptr, false},
    {"apps", "KEY_COMPOSE", nullptr, false}, {"application", "KEY_COMPOSE", nullptr, false},
    {"compose", "KEY_COMPOSE", nullptr, false},
    // Function keys.
    {"f1", "KEY_F1", nullptr, false}, {"f2", "KEY_F2", nullptr, false}, {"f3", "KEY_F3", nullptr, false},
    {"f4", "KEY_F4", nullptr, false}, {"f5", "KEY_F5", nullptr, false}, {"f6", "KEY_F6", nullptr, false},
    {"f7", "KEY_F7", nullptr, false}, {"f8", "KEY_F8", nullptr, false}, {"f9", "KEY_F9", nullptr, false},
    {"f10", "KEY_F10", nullptr, false}, {"f11", "KEY_F11", nullptr, false}, {"f12", "KEY_F12", nullptr, false},
    {"f13", "KEY_F13", nullptr, false}, {"f14", "KEY_F14", nullptr, false}, {"f15", "KEY_F15", nullptr, false},
    {"f16", "KEY_F16", nullptr, false}, {"f17", "KEY_F17", nullptr, false}, {"f18", "KEY_F18", nullptr, false},
    {"f19", "KEY_F19", nullptr, false}, {"f20", "KEY_F20", nullptr, false}, {"f21", "KEY_F21", nullptr, false},
    {"f22", "KEY_F22", nullptr, false}, {"f23", "KEY_F23", nullptr, false}, {"f24", "KEY_F24", nullptr, false},
    // Media and the rest.
    {"mute", "KEY_MUTE", nullptr, false}, {"vol+", "KEY_VOLUMEUP", nullptr, false},
    {"vol up", "KEY_VOLUMEUP", nullptr, false}, {"volume up", "KEY_VOLUMEUP", nullptr, false},
    {"vol-", "KEY_VOLUMEDOWN", nullptr, false}, {"vol down", "KEY_VOLUMEDOWN", nullptr, false},
    {"volume down", "KEY_VOLUMEDOWN", nullptr, false}, {"play", "KEY_PLAYPAUSE", nullptr, false},
    {"play/pause", "KEY_PLAYPAUSE", nullptr, false}, {"next", "KEY_NEXTSONG", nullptr, false},
    {"prev", "KEY_PREVIOUSSONG", nullptr, false}, {"previous", "KEY_PREVIOUSSONG", nullptr, false},
    {"help", "KEY_HELP", nullptr, false},
};

// ASCII letters lowered, white space trimmed and runs of it made one space.
std::string folded(const std::string& legend) {
  std::string out;
  // A space is owed but not yet written. It is paid only when another visible character follows,
  // which is how trailing white space disappears without a trimming step. "  Caps   Lock " becomes
  // "caps lock".
  bool space = false;
  for (const char c : legend) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      // Stays false while nothing has been written, which drops leading white space. Line breaks
      // and tabs count as white space too, so a legend split over two lines matches its one-line
      // row.
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    // The cast is needed because legends hold UTF-8: where char is signed, the bytes of a symbol
    // such as ⇧ are negative, and passing those to tolower or isspace is undefined.
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

const std::map<std::string, const LegendRow*>& legend_index() {
  // Built once, on the first call, and then shared; C++ guarantees that this initialisation runs
  // only once even when threads race to it. Callers get a reference to the one map, not a copy.
  static const std::map<std::string, const LegendRow*> index = [] {
    std::map<std::string, const LegendRow*> rows;
    // The map holds pointers into kLegends, which lives as long as the program, so they never
    // dangle. emplace leaves an existing entry alone: if a legend were listed twice, the earlier
    // row would win and the later one would be ignored silently.
    for (const LegendRow& row : kLegends) rows.emplace(row.legend, &row);
    return rows;
  }();
  return index;
}

}  // namespace

std::vector<int> codes_for_legend(const std::string& legend, BoardHalf half) {
  const auto it = legend_index().find(folded(legend));
  // An empty list means that the legend is not in the table. A legend of nothing but white space
  // ends here as well, since it folds to an empty string and no row has one.
  if (it == legend_index().end()) return {};
  const LegendRow& row = *it->second;
  // Codes go into the list just as key_code_named returns them, so the names in a new row must be
  // ones it knows.
  std::vector<int> codes = {key_code_named(row.first)};
  if (row.second != nullptr) {
    const int other = key_code_named(row.second);
    // Puts the second code in front only for a sided row in the right half. "Shift" there gives
    // KEY_RIGHTSHIFT, then KEY_LEFTSHIFT; elsewhere the left one leads. "Enter" in the right half
    // keeps KEY_ENTER before KEY_KPENTER, because its row is not sided. Both codes are kept either
    // way, so the half sets a preference and rules nothing out.
    codes.insert(row.sided && half == BoardHalf::right ? codes.begin() : codes.end(), other);
  }
  return codes;
}

// Counts rows, not keys: "esc" and "escape" add two although both name KEY_ESC. It is taken from
// the array itself, so it neither builds the map nor leaves out a repeated legend.
size_t legend_table_size() { return std::size(kLegends); }
