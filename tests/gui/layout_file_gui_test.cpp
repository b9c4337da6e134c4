// Layout files end to end: the split board from docs/layouts draws its turned
// thumb keys turned, lights them from real X keys, hatches its turned key
// without a code and leaves it out of the session's count; bad files, --strict and
// --dump-layout on the command line, before any display is needed.
#include <gtest/gtest.h>

#include "kbd_window.h"
#include "layout.h"
#include "session_look.h"
#include "layout_file.h"
#include "support/layout_keys.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/x11_app.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

using test_layouts::key_of;

const std::string kSplit = SOURCE_DIR "/docs/layouts/split-thumbs.json";
const std::string kMacroPad = SOURCE_DIR "/docs/layouts/macro-pad-kle.json";

uint32_t rgb(Fl_Color colour) { return static_cast<uint32_t>(colour >> 8); }
// Held in a session, which draws in high contrast.
uint32_t held(Fl_Color idle) { return rgb(high_contrast_held(high_contrast_face(idle))); }

Layout read(const std::string& path) {
  Layout layout;
  LayoutNotes notes;
  std::string error;
  EXPECT_TRUE(read_layout_file(path, &layout, &notes, &error)) << error;
  return layout;
}

// A point of a turned key in window pixels: (u, v) from its centre along its
// own axes. The reader keeps turned keys turned about their own centres.
void turned_point(const LayoutKey& key, double u, double v, int* x, int* y) {
  const double a = key.angle * 3.14159265358979323846 / 180;
  const double cx = kKeyboardX + key.rotate_x * kKeyUnitPx, cy = kKeyboardY + key.rotate_y * kKeyUnitPx;
  *x = static_cast<int>(std::lround(cx + u * std::cos(a) - v * std::sin(a)));
  *y = static_cast<int>(std::lround(cy + u * std::sin(a) + v * std::cos(a)));
}

TEST(LayoutFileGui, TurnedKeysLightAndTheKeyWithoutCodeIsNotCounted) {
  const Layout split = read(kSplit);
  const LayoutKey& space = key_of(split, "KEY_SPACE");
  ASSERT_NE(space.angle, 0);
  const scratch::Dir dir("tastomat-layout-file");
  ASSERT_TRUE(dir.ok());
  const std::string report = dir.path("report.json");
  xtest::XApp app;
  ASSERT_TRUE(app.start(TASTOMAT_BIN, {"--layout", kSplit, "--report", report}, "tstmwin")) << app.error();
  app.clear_locks();
  ASSERT_TRUE(app.focus());

  // Near the turned key's top-left corner, along its own edges: its face;
  // the unturned rectangle's corner is the backdrop.
  const Fl_Color grey = 0x69696900;  // the window's key grey
  const double hw = space.rect.w * kKeyUnitPx / 2, hh = space.rect.h * kKeyUnitPx / 2;
  int x = 0, y = 0;
  turned_point(space, -hw + 5, -hh + 5, &x, &y);
  ASSERT_TRUE(app.wait_pixel(x, y, rgb(grey)));
  const PixelRect plain = to_pixels(space.rect);
  EXPECT_NE(app.pixel(kKeyboardX + plain.x + 2, kKeyboardY + plain.y + 2), rgb(grey));
  app.key(57 + 8, true);
  EXPECT_TRUE(app.wait_pixel(x, y, held(grey)));
  app.key(57 + 8, false);
  EXPECT_TRUE(app.wait_pixel(x, y, rgb(grey)));

  // The thumb key without a code is hatched, turned as it is.
  const LayoutKey* raise = nullptr;
  for (const LayoutKey& key : split.keys)
    if (key.evdev == 0) raise = &key;
  ASSERT_NE(raise, nullptr);
  ASSERT_NE(raise->angle, 0);
  const uint32_t hatching = rgb(hatching_colour(high_contrast_face(0x333366ff)));
  const PixelRect bounds = key_bounds(*raise);
  const xtest::Snapshot shot = app.grab();
  int hatched = 0;
  for (int py = bounds.y; py < bounds.y + bounds.h; ++py)
    for (int px = bounds.x; px < bounds.x + bounds.w; ++px) hatched += shot.at(kKeyboardX + px, kKeyboardY + py) == hatching;
  EXPECT_GT(hatched, 20);

  ASSERT_TRUE(app.request_close());
  int status = -1;
  ASSERT_TRUE(app.wait_exit(10000, &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(program_run::python_json(report, "print(doc['keys'], doc['tested'])", false),
            std::to_string(split.keys.size() - 1) + " ['KEY_SPACE']\n");
}

// The session picture draws the keys as the window does: the turned Space
// bar turned, shaded by its press, the corner of its unturned rectangle left
// white.
TEST(LayoutFileGui, TheSessionPictureDrawsTurnedKeysTurned) {
  const Layout split = read(kSplit);
  const LayoutKey& space = key_of(split, "KEY_SPACE");
  const scratch::Dir dir("tastomat-layout-picture");
  ASSERT_TRUE(dir.ok());
  const std::string picture = dir.path("session.png"), log = dir.path("events.jsonl");
  xtest::XApp app;
  ASSERT_TRUE(app.start(TASTOMAT_BIN, {"--layout", kSplit, "--report-image", picture, "--log", log}, "tstmwin"))
      << app.error();
  app.clear_locks();
  ASSERT_TRUE(app.focus());
  app.tap(57 + 8);
  ASSERT_TRUE(xtest::wait_until([&] { return scratch::read_lines(log).size() >= 2; }, 10000));
  ASSERT_TRUE(app.request_close());
  int status = -1;
  ASSERT_TRUE(app.wait_exit(10000, &status));
  EXPECT_EQ(status, 0);

  Fl_PNG_Image png(picture.c_str());
  ASSERT_GT(png.w(), 0) << "no PNG at " << picture;
  // The keys' bounds lie 12 pixels in from the picture's left edge, under a
  // 30-pixel title.
  const PixelRect all = key_bounds(split);
  auto at = [&](int window_x, int window_y) {
    const int x = window_x - (kKeyboardX + all.x) + 12, y = window_y - (kKeyboardY + all.y) + 30;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(png.data()[0]) + (y * png.w() + x) * png.d();
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  const double hw = space.rect.w * kKeyUnitPx / 2, hh = space.rect.h * kKeyUnitPx / 2;
  int x = 0, y = 0;
  turned_point(space, -hw + 5, -hh + 5, &x, &y);
  EXPECT_NE(at(x, y), 0xffffffu);
  const PixelRect plain = to_pixels(space.rect);
  EXPECT_EQ(at(kKeyboardX + plain.x + 2, kKeyboardY + plain.y + 2), 0xffffffu);
}

// A bad file, and --strict on a file with a key of no code: the lines on
// standard error and status 2, without needing a display.
TEST(LayoutFileCommandLine, BadFilesAndStrictExitWithTwoBeforeTheDisplay) {
  const scratch::Dir dir("tastomat-bad-layout");
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.path("bad.json");
  ASSERT_TRUE(std::ofstream(path) << "{\"keys\": [\n  {\"key\": \"KEY_A\", \"x\": 0, \"y\": 0, \"w\": -2}\n]}\n");
  const program_run::Outcome refused = program_run::run({TASTOMAT_BIN, "--layout", path}, nullptr);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "tastomat: " + path + ":2:41: \"w\" is -2; it must be from 0.25 to 40\n");

  const program_run::Outcome strict = program_run::run({TASTOMAT_BIN, "--layout", kMacroPad, "--strict"}, nullptr);
  EXPECT_EQ(strict.status, 2);
  EXPECT_EQ(strict.err, kMacroPad + ":6:50: row 4, key 3 at x 2, y 3.25: no key code for \"Fn\"; drawn hatched, not "
                                    "counted\ntastomat: " + kMacroPad + ": 1 key maps to no key code (--strict)\n");
  EXPECT_EQ(strict.out, "");
}

// --dump-layout prints a preset, or a file in the own format, that reads
// back to the same keys.
TEST(LayoutFileCommandLine, DumpLayoutPrintsTheOwnFormat) {
  for (const std::string& name : {std::string("iso105"), kMacroPad}) {
    SCOPED_TRACE(name);
    const program_run::Outcome dump = program_run::run({TASTOMAT_BIN, "--dump-layout", name}, nullptr);
    EXPECT_EQ(dump.status, 0);
    Layout expected, printed;
    LayoutNotes notes;
    std::string error;
    ASSERT_TRUE(read_named_layout(name, &expected, &notes, &error)) << error;
    ASSERT_TRUE(read_layout_text(dump.out, "dump.json", &printed, &notes, &error)) << error;
    EXPECT_EQ(layout_file_text(printed), layout_file_text(expected));
  }
  const program_run::Outcome unknown = program_run::run({TASTOMAT_BIN, "--dump-layout", "auto"}, nullptr);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("unknown layout 'auto'"), std::string::npos) << unknown.err;
}

}  // namespace
