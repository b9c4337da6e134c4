// The keyboard tester's window as a GUI test sees it: the X keycode of each
// key button's physical key, the colours of idle and held keys and of the
// indicators, its fixed size, its start and waits on what it shows. Shared by
// the tests of the Linux program and of the Windows program under wine.
#ifndef TESTS_SUPPORT_TESTER_SCREEN_H
#define TESTS_SUPPORT_TESTER_SCREEN_H

#include <gtest/gtest.h>

#include "key_map.h"
#include "support/picture_keys.h"
#include "support/x11_app.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tester_screen {

// X keycode (evdev code + 8) of each key button's physical key on a standard
// US PC keyboard, in the order of the key table.
extern const std::array<unsigned, kSpecKeyCount> kPhysicalKeycodes;

// The point of a button at (x, y) whose colour tells its state: inside the
// fill, clear of outline and label.
int probe_x(int x);
int probe_y(int y);

// Index of the key labelled `label` at `x`, of the indicator labelled `label`.
size_t key_index(const char* label, int x);
size_t indicator_index(const char* label);

// The key buttons whose physical key has X keycode `keycode`.
std::vector<size_t> buttons_of(unsigned keycode);

// Every keycode of the server's keymap that has a symbol or a key button, in
// order: what a sweep over the whole keyboard presses.
std::vector<unsigned> keycodes_to_sweep(Display* display);

// A modifier or lock key and the indicator it lights; a locking key's
// indicator stays lit until the next press.
struct IndicatorCase {
  unsigned keycode;
  const char* indicator;
  bool locking;
};

// Whether `app`'s window is `w` x `h` and a window manager may not resize it.
::testing::AssertionResult fixed_size(const xtest::XApp& app, int w, int h);

// The colours (0xRRGGBB) a key button shows idle and held; `high_contrast`:
// in the look of a session (or --high-contrast).
uint32_t idle_rgb(const PictureKey& key, bool high_contrast);
uint32_t held_rgb(const PictureKey& key, bool high_contrast);

// Whether the key button shows its held colour in `shot`.
bool key_lit(const xtest::Snapshot& shot, size_t i, bool high_contrast = false);

// A test of the tester's window through `app_`, which the derived fixture
// starts in its SetUp.
class TesterTest : public ::testing::Test {
 protected:
  // Releases every key still held in the X server, so that a failed test
  // leaves no key down for the next one.
  void TearDown() override;

  // Starts `program` with `args` (see xtest::XApp::start), clears the locks,
  // gives the window the focus and waits until it shows its keys.
  ::testing::AssertionResult start_and_settle(const std::string& program, const std::vector<std::string>& args,
                                              const std::string& wm_class, int timeout_ms = 10000);

  // Waits until the key button (indicator) shows its held (lit) or idle colour.
  bool wait_key(size_t i, bool lit, int timeout_ms = 10000) const;
  bool wait_indicator(size_t i, bool lit) const;

  // Proves that the tester has handled and drawn every event sent so far: a
  // marker key is pressed and released and both are waited for on screen. The
  // marker is F12, or F11 while F12 is the key under test (`busy_keycode`).
  ::testing::AssertionResult settle(unsigned busy_keycode = 0);

  // Every key button that shows its held colour. Fails the test on a pixel
  // that is neither colour.
  std::vector<size_t> lit_keys() const;

  // The title with the version, 940x395, and a window manager may not resize.
  void expect_title_and_fixed_size() const;

  // Each indicator follows its key's events, each change shown without
  // waiting for a later event.
  void expect_indicators_follow(const std::vector<IndicatorCase>& cases);

  xtest::XApp app_;
  bool high_contrast_ = false;  // the window is a session's, or has --high-contrast
};

}  // namespace tester_screen

#endif
