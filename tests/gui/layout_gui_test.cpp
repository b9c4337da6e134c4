// The tester on the presets other than spec, end to end: real X keys light the
// keys only those layouts have, ISO Enter lights as one shape, and a session
// counts the layout's keys, skips keys by --skip and by right-click, and names
// the keys pressed that the picture lacks.
#include <gtest/gtest.h>

#include "kbd_window.h"
#include "session_look.h"
#include "key_map.h"
#include "layout.h"
#include "support/layout_keys.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/tester_screen.h"
#include "support/x11_app.h"

#include <string>
#include <vector>

namespace {

using test_layouts::key_of;
using test_layouts::on_screen;
using xtest::Snapshot;
using xtest::XApp;

constexpr uint32_t kGrey = 0x696969, kBlue = 0x333366;

uint32_t rgb(Fl_Color colour) { return static_cast<uint32_t>(colour >> 8); }
uint32_t held(uint32_t idle) { return rgb(pressed_colour(idle << 8)); }
uint32_t hatching(uint32_t face) { return rgb(hatching_colour(face << 8)); }

Layout preset(const char* name) {
  Layout layout;
  EXPECT_TRUE(preset_layout(name, &layout)) << name;
  return layout;
}

unsigned x_keycode(const LayoutKey& key) { return static_cast<unsigned>(key.evdev) + 8; }

class LayoutGui : public ::testing::Test {
 protected:
  void start(const std::vector<std::string>& args) {
    ASSERT_TRUE(app_.start(TASTOMAT_BIN, args, "tstmwin")) << app_.error();
    app_.clear_locks();
    ASSERT_TRUE(app_.focus());
  }

  // Waits until the part of a key shows `colour` near its top-left corner.
  bool wait_part(const KeyRect& part, uint32_t colour) {
    const PixelRect r = on_screen(part);
    return app_.wait_pixel(r.x + 3, r.y + 3, colour);
  }

  void TearDown() override {
    if (app_.display() != nullptr && app_.alive()) {
      app_.request_close();
      int status = 0;
      app_.wait_exit(10000, &status);
    }
  }

  XApp app_;
};

TEST_F(LayoutGui, IsoKeysLightAndIsoEnterLightsAsOneShape) {
  const Layout iso = preset("iso105");
  start({"--layout", "iso105"});
  EXPECT_TRUE(tester_screen::fixed_size(app_, 950, 395));
  const LayoutKey& left_of_z = key_of(iso, "KEY_102ND");
  ASSERT_TRUE(wait_part(left_of_z.rect, kGrey));
  app_.key(x_keycode(left_of_z), true);
  EXPECT_TRUE(wait_part(left_of_z.rect, held(kGrey)));
  app_.key(x_keycode(left_of_z), false);
  EXPECT_TRUE(wait_part(left_of_z.rect, kGrey));

  const LayoutKey& enter = key_of(iso, "KEY_ENTER");
  ASSERT_TRUE(enter.has_second());
  app_.key(x_keycode(enter), true);
  ASSERT_TRUE(wait_part(enter.rect, held(kBlue)));
  // Both parts in the held colour, and no outline where they meet.
  const PixelRect upper = on_screen(enter.rect), lower = on_screen(enter.second);
  EXPECT_EQ(app_.pixel(lower.x + 3, lower.y + lower.h - 4), held(kBlue));
  for (const int y : {upper.y + upper.h - 1, lower.y})
    EXPECT_EQ(app_.pixel(lower.x + lower.w / 2, y), held(kBlue)) << y;
  // The corner left of the lower part is the "#" key's, which stays idle.
  const LayoutKey& hash = key_of(iso, "KEY_BACKSLASH");
  EXPECT_EQ(app_.pixel(on_screen(hash.rect).x + 3, on_screen(hash.rect).y + 3), kGrey);
  app_.key(x_keycode(enter), false);
  EXPECT_TRUE(wait_part(enter.second, kBlue));
}

TEST_F(LayoutGui, JisKeysLight) {
  const Layout jis = preset("jis109");
  start({"--layout", "jis109"});
  for (const char* name : {"KEY_YEN", "KEY_RO", "KEY_MUHENKAN", "KEY_HENKAN", "KEY_KATAKANAHIRAGANA"}) {
    SCOPED_TRACE(name);
    const LayoutKey& key = key_of(jis, name);
    const uint32_t idle = key.role == KeyRole::blue ? kBlue : kGrey;
    ASSERT_TRUE(wait_part(key.rect, idle));
    app_.key(x_keycode(key), true);
    EXPECT_TRUE(wait_part(key.rect, held(idle)));
    app_.key(x_keycode(key), false);
    EXPECT_TRUE(wait_part(key.rect, idle));
  }
}

// Whether the key's face shows the hatching of its idle colour.
bool hatched(const Snapshot& shot, const LayoutKey& key, uint32_t face) {
  const PixelRect r = on_screen(key.rect);
  for (int y = r.y + 2; y < r.y + r.h - 2; ++y)
    for (int x = r.x + 2; x < r.x + r.w - 2; ++x)
      if (shot.at(x, y) == hatching(face)) return true;
  return false;
}

TEST_F(LayoutGui, SessionSkipsKeysAndNamesKeysOffThePicture) {
  const scratch::Dir dir("tastomat-layout");
  ASSERT_TRUE(dir.ok());
  const std::string report = dir.path("report.json"), log = dir.path("log.jsonl");
  const Layout sixty = preset("ansi61");
  start({"--layout", "ansi61", "--skip", "KEY_ESC", "--report", report, "--log", log});
  const LayoutKey& esc = key_of(sixty, "KEY_ESC");
  const LayoutKey& q = key_of(sixty, "KEY_Q");
  const LayoutKey& a = key_of(sixty, "KEY_A");
  ASSERT_TRUE(wait_part(q.rect, kGrey));
  EXPECT_TRUE(hatched(app_.grab(), esc, rgb(high_contrast_face(role_colour(KeyRole::red)))));  // a session
  EXPECT_FALSE(hatched(app_.grab(), q, kGrey));

  // Right-click Q once (skipped) and A twice (back).
  // The line under the read-outs, from their left edge (540 from the right in
  // an 820-wide window) to the indicator panel.
  const PixelRect line = {280, 92, 355, 16};
  const Snapshot line_before = app_.grab(line.x, line.y, line.w, line.h);
  for (const LayoutKey* key : {&q, &a, &a}) {
    const PixelRect r = on_screen(key->rect);
    app_.move_to(r.x + r.w / 2, r.y + r.h / 2);
    app_.button(3, true);
    app_.button(3, false);
  }
  ASSERT_TRUE(xtest::wait_until([&] { return hatched(app_.grab(), q, kGrey); }, 10000)) << "Q never hatched";

  // F1 is not on a 60 % board: the line names it.
  app_.tap(67);
  const std::vector<unsigned> typed = {x_keycode(a), x_keycode(esc)};
  for (const unsigned code : typed) app_.tap(code);
  ASSERT_TRUE(xtest::wait_until([&] { return scratch::read_lines(log).size() >= 6; }, 10000));
  EXPECT_TRUE(xtest::wait_until([&] { return app_.grab(line.x, line.y, line.w, line.h).pixels != line_before.pixels; },
                                10000))
      << "no line names the key off the picture";
  EXPECT_FALSE(hatched(app_.grab(), a, kGrey));

  ASSERT_TRUE(app_.request_close());
  int status = -1;
  ASSERT_TRUE(app_.wait_exit(10000, &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(program_run::python_json(
                report, "print(doc['layout'], doc['keys'], doc['tested'], doc['skipped'], doc['off_picture'])", false),
            "ansi61 59 ['KEY_A'] ['KEY_ESC', 'KEY_Q'] ['KEY_F1']\n");
}

// Bad words on the command line: one line naming the word and the valid ones.
TEST(LayoutCommandLine, UnknownLayoutsAndSkippedKeysAreRefused) {
  const program_run::Outcome layout = program_run::run({TASTOMAT_BIN, "--layout", "qwertz"}, nullptr);
  EXPECT_EQ(layout.status, 2);
  EXPECT_EQ(layout.err,
            "tastomat: unknown layout 'qwertz' (valid: auto, spec, ansi104, iso105, jis109, ansi87, iso88, ansi61, "
            "iso62, or a layout file: a path with '/' or '.')\n");
  const program_run::Outcome skip = program_run::run({TASTOMAT_BIN, "--layout", "ansi61", "--skip", "KEY_A,KEY_F1"},
                                                     nullptr);
  EXPECT_EQ(skip.status, 2);
  EXPECT_EQ(skip.err.rfind("tastomat: unknown key 'KEY_F1' in --skip (valid for layout ansi61: KEY_ESC, KEY_1, ", 0), 0u)
      << skip.err;
  EXPECT_EQ(skip.err.find('\n'), skip.err.size() - 1);
  const program_run::Outcome list = program_run::run({TASTOMAT_BIN, "--list-layouts"}, nullptr);
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out, "spec 106\nansi104 104\niso105 105\njis109 109\nansi87 87\niso88 88\nansi61 61\niso62 62\n");
}

}  // namespace
