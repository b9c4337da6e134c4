// Key buttons and indicators of the tester's window, read from its pixels.
#include "support/tester_screen.h"

#include "kbd_window.h"
#include "session_look.h"
#include "tastomat_version.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

namespace tester_screen {

// Turns colours sampled from the tester's window into statements about which keys and indicators
// are lit. The keycode table runs parallel to picture_keys(), so one index gives a key's button,
// its keycode and its expected colours. Expected colours come from the same look functions the
// window code declares, and the probe offsets choose the pixel compared with them. The fixture
// presses keys through app_, waits for a probed pixel to change, and releases what is still down
// at the end. start_and_settle comes before other checks, since it starts the program, clears
// locks and takes the focus.
const std::array<unsigned, kSpecKeyCount> kPhysicalKeycodes = {
    9,   67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  95,  96,  107, 78,  127,  // Esc F1-F12 ...
    49,  10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,             // ` 1-0 - = BS
    118, 110, 112, 77,  106, 63,  82,                                                // Ins .. KP-
    23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  51,             // Tab Q-P [ ] \ .
    119, 115, 117, 79,  80,  81,  86,                                                // Del .. KP+
    66,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  36,  83,  84,  85,   // Caps A-L ; ' Enter KP4-6
    50,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  111, 87,  88,  89,  104,  // Shift Z-/ ...
    37,  133, 64,  65,  108, 134, 135, 105, 113, 116, 114, 90,  91,                  // bottom row
    146, 125,                                                                        // Help, KP=
};

namespace {

// The low byte is not part of the colour: rgb() shifts it out, so 0x69696900 is compared as
// 0x696969 and the green below as 0x336633.
constexpr Fl_Color kKeyGrey = 0x69696900;
constexpr Fl_Color kIndicatorGreen = 0x336633ff;

uint32_t rgb(Fl_Color colour) { return static_cast<uint32_t>(colour >> 8); }

// The face a key or indicator colour shows idle (colour 0 is the window's key
// grey), in the plain or the high-contrast look.
Fl_Color face(Fl_Color colour, bool high_contrast) {
  const Fl_Color plain = colour == 0 ? kKeyGrey : colour;
  return high_contrast ? high_contrast_face(plain) : plain;
}

// The held colour is derived from the idle face of the chosen look, not from the plain colour, so
// in high contrast the face is converted first and then turned into its held form.
uint32_t held_of(Fl_Color colour, bool high_contrast) {
  const Fl_Color idle = face(colour, high_contrast);
  return rgb(high_contrast ? high_contrast_held(idle) : pressed_colour(idle));
}

}  // namespace

uint32_t idle_rgb(const PictureKey& key, bool high_contrast) { return rgb(face(key.colour, high_contrast)); }
uint32_t held_rgb(const PictureKey& key, bool high_contrast) { return held_of(key.colour, high_contrast); }

// With probe_y this samples the point three pixels in from the top left corner: a key at (10, 20)
// is read at (13, 23). The point has to land on the face, not on a border or legend, or no colour
// would match.
int probe_x(int x) { return x + 3; }
int probe_y(int y) { return y + 3; }

// Both label and x are compared because a label alone need not be unique in the picture. x is in
// window pixels, as in PictureKey. A miss records a failure and returns 0, which is still a valid
// index.
size_t key_index(const char* label, int x) {
  for (size_t i = 0; i < kSpecKeyCount; ++i)
    if (std::string(picture_keys()[i].label) == label && picture_keys()[i].x == x) return i;
  ADD_FAILURE() << "no key " << label << " at x " << x;
  return 0;
}

size_t indicator_index(const char* label) {
  for (size_t i = 0; i < kIndicatorCount; ++i)
    if (std::string(kIndicators[i].label) == label) return i;
  ADD_FAILURE() << "no indicator " << label;
  return 0;
}

// Gives indices into picture_keys(), in picture order; empty when the picture has no button for
// the keycode.
std::vector<size_t> buttons_of(unsigned keycode) {
  std::vector<size_t> buttons;
  for (size_t i = 0; i < kSpecKeyCount; ++i)
    if (kPhysicalKeycodes[i] == keycode) buttons.push_back(i);
  return buttons;
}

// Selects the keycodes with at least one symbol in the server's map, plus those the picture shows
// even if the current keymap gives them none.
std::vector<unsigned> keycodes_to_sweep(Display* display) {
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code), max_code - min_code + 1, &per_code);
  std::vector<unsigned> keycodes;
  for (int code = min_code; code <= max_code; ++code) {
    bool has_symbol = false;
    // The map holds per_code symbols for each keycode, starting at min_code. With min_code 8 and
    // per_code 7, symbol 1 of keycode 10 is at (10 - 8) * 7 + 1 = 15. A null map leaves only the
    // picture's keys.
    for (int j = 0; map != nullptr && j < per_code; ++j)
      has_symbol = has_symbol || map[(code - min_code) * per_code + j] != NoSymbol;
    if (has_symbol || !buttons_of(static_cast<unsigned>(code)).empty())
      keycodes.push_back(static_cast<unsigned>(code));
  }
  if (map != nullptr) XFree(map);
  return keycodes;
}

// False means only that the pixel is not the held colour; it does not prove that the key shows
// idle.
bool key_lit(const xtest::Snapshot& shot, size_t i, bool high_contrast) {
  return shot.at(probe_x(picture_keys()[i].x), probe_y(picture_keys()[i].y)) ==
         held_rgb(picture_keys()[i], high_contrast);
}

::testing::AssertionResult fixed_size(const xtest::XApp& app, int w, int h) {
  int width = 0, height = 0, min_w = 0, min_h = 0, max_w = 0, max_h = 0;
  if (!app.size(&width, &height) || !app.size_limits(&min_w, &min_h, &max_w, &max_h))
    return ::testing::AssertionFailure() << "the window's size cannot be read";
  if (width != w || height != h)
    return ::testing::AssertionFailure() << "the window is " << width << "x" << height << ", not " << w << "x" << h;
  // A window counts as fixed when its minimum and maximum size hints both equal the wanted size;
  // the right current size alone is not enough.
  if (min_w != w || max_w != w || min_h != h || max_h != h)
    return ::testing::AssertionFailure() << "the window can be resized from " << min_w << "x" << min_h << " to "
                                         << max_w << "x" << max_h;
  return ::testing::AssertionSuccess();
}

// Key state belongs to the X server and outlasts the program, so a key left down by a failed test
// would leak into the next one.
void TesterTest::TearDown() {
  if (app_.display() == nullptr) return;
  char keys[32] = {};
  XQueryKeymap(app_.display(), keys);
  // The server reports one bit per keycode, 32 bytes for 256 codes: keycode 38 is bit 6 of byte 4.
  // Only keys reported down are released.
  for (unsigned code = 0; code < 256; ++code)
    if (keys[code / 8] & (1 << (code % 8))) app_.key(code, false);
}

bool TesterTest::wait_key(size_t i, bool lit, int timeout_ms) const {
  const PictureKey& key = picture_keys()[i];
  return app_.wait_pixel(probe_x(key.x), probe_y(key.y),
                         lit ? held_rgb(key, high_contrast_) : idle_rgb(key, high_contrast_), timeout_ms);
}

bool TesterTest::wait_indicator(size_t i, bool lit) const {
  const IndicatorSpec& s = kIndicators[i];
  return app_.wait_pixel(probe_x(s.x), probe_y(s.y),
                         lit ? held_of(kIndicatorGreen, high_contrast_) : rgb(face(kIndicatorGreen, high_contrast_)));
}

::testing::AssertionResult TesterTest::start_and_settle(const std::string& program,
                                                        const std::vector<std::string>& args,
                                                        const std::string& wm_class, int timeout_ms) {
  if (!app_.start(program, args, wm_class, timeout_ms)) return ::testing::AssertionFailure() << app_.error();
  // Locks are cleared before settling so that the test does not start with one left on by earlier
  // use of the server.
  app_.clear_locks();
  if (!app_.focus()) return ::testing::AssertionFailure() << "the window never took the focus";
  const ::testing::AssertionResult settled = settle();
  if (!settled) return ::testing::AssertionFailure() << "the window never showed its keys: " << settled.message();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TesterTest::settle(unsigned busy_keycode) {
  // The marker is normally index 12 (keycode 96); if that is the busy key, index 11 (keycode 95)
  // stands in, so the marker never disturbs the key under test. Key events arrive in order, so
  // once the marker has lit and cleared, the window has also handled the key events sent before
  // it.
  const size_t marker = busy_keycode == kPhysicalKeycodes[12] ? 11 : 12;
  // The marker may have been let go just before, and still show held.
  if (!wait_key(marker, false)) return ::testing::AssertionFailure() << "marker never idle";
  app_.key(kPhysicalKeycodes[marker], true);
  if (!wait_key(marker, true)) return ::testing::AssertionFailure() << "marker never lit";
  app_.key(kPhysicalKeycodes[marker], false);
  if (!wait_key(marker, false)) return ::testing::AssertionFailure() << "marker never cleared";
  return ::testing::AssertionSuccess();
}

std::vector<size_t> TesterTest::lit_keys() const {
  // One grab serves the whole loop, so all keys are judged at the same moment.
  const xtest::Snapshot shot = app_.grab();
  std::vector<size_t> lit;
  for (size_t i = 0; i < kSpecKeyCount; ++i) {
    const uint32_t p = shot.at(probe_x(picture_keys()[i].x), probe_y(picture_keys()[i].y));
    if (p == held_rgb(picture_keys()[i], high_contrast_)) {
      lit.push_back(i);
    } else {
      // A colour that is neither held nor idle is reported without stopping the scan, and that key
      // is left out of the result.
      EXPECT_EQ(p, idle_rgb(picture_keys()[i], high_contrast_))
          << "key " << i << " '" << picture_keys()[i].label << "'";
    }
  }
  return lit;
}

void TesterTest::expect_title_and_fixed_size() const {
  EXPECT_EQ(app_.title(), std::string("Orvek's TASTOMAT !, ver ") + TASTOMAT_VERSION);
  EXPECT_TRUE(fixed_size(app_, 940, 395));
}

void TesterTest::expect_indicators_follow(const std::vector<IndicatorCase>& cases) {
  for (const IndicatorCase& c : cases) {
    SCOPED_TRACE(std::string(c.indicator) + ", keycode " + std::to_string(c.keycode));
    const size_t i = indicator_index(c.indicator);
    // A failed assertion here returns from the function, so the remaining cases are skipped; the
    // expectations below let the case run on.
    ASSERT_TRUE(wait_indicator(i, false));
    app_.key(c.keycode, true);
    EXPECT_TRUE(wait_indicator(i, true));
    app_.key(c.keycode, false);
    // A locking key keeps its indicator lit after release, while for other keys it must go dark.
    EXPECT_TRUE(wait_indicator(i, c.locking));
    if (c.locking) {
      // The second press turns the lock off again, but the indicator goes dark only on release.
      // This also leaves the lock off for the next case.
      app_.key(c.keycode, true);
      EXPECT_TRUE(wait_indicator(i, true));
      app_.key(c.keycode, false);
      EXPECT_TRUE(wait_indicator(i, false));
    }
  }
}

}  // namespace tester_screen
