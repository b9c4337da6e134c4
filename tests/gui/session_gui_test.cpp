// Test sessions end to end: the tester started with options on a real X
// server, real key input through XTEST, its window's pixels, its log and its
// report (checked by Python's JSON parser); and the command line's texts and
// exit codes.
#include <gtest/gtest.h>
// After the test framework: Xlib's macros (which FLTK's headers pull in)
// would break its headers.
#include "command_line.h"
#include "flat_look.h"
#include "kbd_window.h"
#include "key_map.h"
#include "support/picture_keys.h"
#include "pixops/pixops.h"
#include "platform/physical_keys.h"
#include "platform/platform.h"
#include "support/program_run.h"
#include "support/x11_app.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using program_run::Outcome;
using program_run::python_json;
using program_run::run;
using xtest::Snapshot;
using xtest::XApp;

Outcome tastomat(std::vector<std::string> args, const char* display = "") {
  args.insert(args.begin(), TASTOMAT_BIN);
  return run(args, display);
}

// ---- the picture's keys ----------------------------------------------------

unsigned x_keycode(const PictureKey& key) {
  return static_cast<unsigned>(key.evdev) + 8;
}

const PictureKey& key_labelled(const char* label, int x) {
  for (const PictureKey& key : picture_keys())
    if (std::string(key.label) == label && key.x == x) return key;
  ADD_FAILURE() << "no key " << label;
  return picture_keys()[0];
}

// A pixel of a key's fill above its label, and one of its mark's bar.
int fill_x(const PictureKey& k) { return k.x + 3; }
int fill_y(const PictureKey& k) { return k.y + 3; }
int mark_x(const PictureKey& k) { return k.x + k.w / 2; }
int mark_y(const PictureKey& k) { return k.y + k.h - 6; }

uint32_t rgb(Fl_Color colour) { return static_cast<uint32_t>(colour >> 8); }
uint32_t idle_rgb(const PictureKey& key) { return key.colour == 0 ? 0x696969u : rgb(key.colour); }

// ---- the read-outs as this process's FLTK draws them -----------------------

// A window of ours with two read-outs like the tester's, drawn on the same
// display, gives the pixels the tester's read-outs must show for two texts.
class ReferenceReadouts {
 public:
  ReferenceReadouts() {
    select_scheme("flat");
    // Clear of the tester's window, which has the screen's top-left corner.
    window_.reset(new Fl_Window(1000, 900, 200, 60, "reference"));
    upper_ = new Fl_Box(0, 0, 200, 30);
    lower_ = new Fl_Box(0, 30, 200, 30);
    style_readout(upper_);
    style_readout(lower_);
    window_->end();
    window_->show();
  }

  // The pixels with these texts, as far as the window has drawn them yet.
  Snapshot draw(const char* upper, const char* lower) {
    if (upper_->label() == nullptr || upper != std::string(upper_->label()) ||
        lower != std::string(lower_->label())) {
      upper_->copy_label(upper);
      lower_->copy_label(lower);
      window_->redraw();
    }
    Fl::wait(0.01);
    Fl::flush();
    window_->make_current();
    std::unique_ptr<Fl_RGB_Image> image(pixops::read_pixels(window_.get()));
    Snapshot shot;
    if (!image) return shot;
    shot.width = image->w();
    shot.height = image->h();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(image->data()[0]);
    for (int i = 0; i < shot.width * shot.height; ++i, p += image->d())
      shot.pixels.push_back(static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
    return shot;
  }

 private:
  std::unique_ptr<Fl_Window> window_;
  Fl_Box* upper_ = nullptr;
  Fl_Box* lower_ = nullptr;
};

// ---- a session under test --------------------------------------------------

class SessionGui : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tastomat-session-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    log_ = dir_ + "/events.jsonl";
    report_ = dir_ + "/report.json";
  }

  void TearDown() override {
    std::remove(log_.c_str());
    std::remove(report_.c_str());
    rmdir(dir_.c_str());
  }

  void start(std::vector<std::string> args) {
    for (const std::string& extra : {std::string("--log"), log_, std::string("--report"), report_})
      args.push_back(extra);
    ASSERT_TRUE(app_.start(TASTOMAT_BIN, args, "tstmwin")) << app_.error();
    app_.clear_locks();
    ASSERT_TRUE(app_.focus());
    ASSERT_TRUE(app_.wait_pixel(fill_x(picture_keys()[1]), fill_y(picture_keys()[1]), idle_rgb(picture_keys()[1])))
        << "the window never showed its keys";
  }

  int close_and_wait() {
    EXPECT_TRUE(app_.request_close());
    int exit_code = -1;
    EXPECT_TRUE(app_.wait_exit(10000, &exit_code));
    return exit_code;
  }

  std::vector<std::string> log_lines() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Waits until the log holds `count` lines: the tester has handled every key
  // event sent so far.
  bool wait_log(size_t count) {
    return xtest::wait_until([&] { return log_lines().size() >= count; }, 10000);
  }

  ::testing::AssertionResult wait_readouts(const char* upper, const char* lower) {
    Snapshot expected;
    if (xtest::wait_until(
            [&] {
              expected = reference_.draw(upper, lower);
              const bool drawn = std::any_of(expected.pixels.begin(), expected.pixels.end(),
                                             [](uint32_t p) { return p != 0; });
              return drawn && app_.grab(400, 30, 200, 60).pixels == expected.pixels;
            },
            10000))
      return ::testing::AssertionSuccess();
    const Snapshot got = app_.grab(400, 30, 200, 60);
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < got.pixels.size() && i < expected.pixels.size(); ++i)
      if (got.pixels[i] != expected.pixels[i] && differ++ == 0) first = i;
    return ::testing::AssertionFailure()
           << "the read-outs do not show " << upper << " / " << lower << ": " << differ
           << " pixels differ, the first at " << first % 200 << "," << first / 200;
  }

  void tap(const PictureKey& key) { app_.tap(x_keycode(key)); }

  // Taps every key of the picture, each once the one before is in the log,
  // and unlocks the locks they toggled.
  ::testing::AssertionResult tap_every_key() {
    size_t lines = 0;
    for (const PictureKey& key : picture_keys()) {
      tap(key);
      if (!wait_log(lines += 2)) return ::testing::AssertionFailure() << "no log of " << key.label;
    }
    app_.clear_locks();
    return ::testing::AssertionSuccess();
  }

  std::string dir_, log_, report_;
  XApp app_;
  ReferenceReadouts reference_;
};

TEST_F(SessionGui, ATestedKeyKeepsItsMarkAfterReleaseAndTheReadoutsCount) {
  start({"--session"});
  const PictureKey& a = key_labelled("A", 87);
  EXPECT_TRUE(wait_readouts("tested 0/106", "most held 0"));
  EXPECT_EQ(app_.pixel(mark_x(a), mark_y(a)), idle_rgb(a));

  app_.key(x_keycode(a), true);
  ASSERT_TRUE(wait_log(1));
  EXPECT_TRUE(app_.wait_pixel(fill_x(a), fill_y(a), 0x9a9a9a)) << "held colour as before";
  EXPECT_TRUE(app_.wait_pixel(mark_x(a), mark_y(a), rgb(kTestedMarkColour)));
  app_.key(x_keycode(a), false);
  ASSERT_TRUE(wait_log(2));
  EXPECT_TRUE(app_.wait_pixel(fill_x(a), fill_y(a), idle_rgb(a))) << "idle colour as before";
  EXPECT_EQ(app_.pixel(mark_x(a), mark_y(a)), rgb(kTestedMarkColour));
  EXPECT_TRUE(wait_readouts("tested 1/106", "most held 1"));

  // The label is not covered: the key's middle row looks as without a mark.
  const PictureKey& s = key_labelled("S", 127);
  const Snapshot label_a = app_.grab(a.x + 2, a.y + 8, a.w - 4, 22);
  tap(s);
  ASSERT_TRUE(wait_log(4));
  const Snapshot label_s = app_.grab(s.x + 2, s.y + 8, s.w - 4, 22);
  EXPECT_NE(label_a.pixels, label_s.pixels) << "the two labels differ";
  EXPECT_TRUE(wait_readouts("tested 2/106", "most held 1"));
  EXPECT_EQ(close_and_wait(), 0);
}

TEST_F(SessionGui, EightKeysHeldTogetherAreTheMostHeld) {
  start({});
  const char* labels[] = {"A", "S", "D", "F", "G", "H", "J", "K"};
  std::vector<unsigned> codes;
  for (const char* label : labels) {
    for (const PictureKey& key : picture_keys())
      if (std::string(key.label) == label && key.y == 260) codes.push_back(x_keycode(key));
  }
  ASSERT_EQ(codes.size(), 8u);
  for (const unsigned code : codes) app_.key(code, true);
  ASSERT_TRUE(wait_log(8));
  EXPECT_TRUE(wait_readouts("tested 8/106", "most held 8"));
  for (const unsigned code : codes) app_.key(code, false);
  ASSERT_TRUE(wait_log(16));
  EXPECT_TRUE(wait_readouts("tested 8/106", "most held 8"));
  EXPECT_EQ(close_and_wait(), 0);
  EXPECT_EQ(
      python_json(report_,
                  "print(doc['max_held'], ' '.join(doc['max_held_keys']), len(doc['tested']))",
                  false),
      "8 KEY_A KEY_S KEY_D KEY_F KEY_G KEY_H KEY_J KEY_K 8\n");
}

// XTEST input is stamped with the server's time when it arrives, so the gaps
// are made by waiting for the server's clock: at least 1 ms (a release and
// press in the same millisecond is how X repeats a key), and 300 ms.
TEST_F(SessionGui, APressSoonAfterTheReleaseIsChatterAndOne300MsLaterIsNot) {
  start({"--chatter-ms", "250"});
  fl_open_display();  // for platform::event_time_now()
  const PictureKey& e = key_labelled("E", 149);
  const unsigned code = x_keycode(e);
  auto release_then_wait = [&](uint32_t gap_ms) {
    app_.key(code, false);
    const uint32_t released = platform::event_time_now();
    ASSERT_TRUE(
        xtest::wait_until([&] { return platform::event_time_now() - released >= gap_ms; }, 10000));
  };
  app_.key(code, true);
  release_then_wait(1);
  app_.key(code, true);
  ASSERT_TRUE(wait_log(3));
  EXPECT_TRUE(app_.wait_pixel(mark_x(e), mark_y(e), rgb(kChatterMarkColour)));
  release_then_wait(300);
  app_.key(code, true);
  app_.key(code, false);
  ASSERT_TRUE(wait_log(6));
  EXPECT_EQ(close_and_wait(), 0);
  EXPECT_EQ(python_json(report_,
                        "c = doc['chatter']\n"
                        "print(doc['chatter_ms'], doc['presses']['KEY_E'], len(c), c[0]['key'],\n"
                        "      1 <= c[0]['gap_ms'] < 250, c[0]['t_ms'] > 0)",
                        false),
            "250 3 1 KEY_E True True\n");
  EXPECT_EQ(python_json(log_, "print(' '.join(l['event'] for l in lines))", true),
            "down up down up down up\n");
}

TEST_F(SessionGui, AutoRepeatIsNeitherAPressNorChatterAndKeycode94IsOffThePicture) {
  start({});
  const unsigned a = x_keycode(key_labelled("A", 87));
  app_.key(a, true);
  const bool repeated = xtest::wait_until(
      [&] {
        size_t repeats = 0;
        for (const std::string& line : log_lines())
          repeats += line.find("\"repeat\"") != std::string::npos ? 1 : 0;
        return repeats >= 3;
      },
      10000);
  app_.key(a, false);
  EXPECT_TRUE(repeated);
  app_.tap(94);
  ASSERT_TRUE(xtest::wait_until(
      [&] {
        return log_lines().size() > 2 && log_lines().back().find("KEY_102ND") != std::string::npos;
      },
      10000));
  EXPECT_EQ(close_and_wait(), 0);
  EXPECT_EQ(python_json(report_,
                        "print(doc['version'], doc['keys'], doc['presses'], doc['chatter'],\n"
                        "      doc['off_picture'], len(doc['tested']) + len(doc['untested']),\n"
                        "      doc['duration_ms'] > 0)",
                        false),
            "0.1.2.14 106 {'KEY_A': 1, 'KEY_102ND': 1} [] ['KEY_102ND'] 106 True\n");
  // down, repeats, up for A; down and up for the ISO key; every line holds
  // all five fields, times never go back, held counts follow.
  EXPECT_EQ(
      python_json(log_,
                  "ev = [l['event'] for l in lines]\n"
                  "ok = all(sorted(l) == ['code', 'event', 'held', 'key', 't_ms'] for l in lines)\n"
                  "ok = ok and all(a['t_ms'] <= b['t_ms'] for a, b in zip(lines, lines[1:]))\n"
                  "print(ok, ev[0], set(ev[1:-3]), ev[-3:], [l['held'] for l in lines[-3:]],\n"
                  "      lines[0]['code'], lines[-1]['code'], lines[-1]['key'])",
                  true),
      "True down {'repeat'} ['up', 'down', 'up'] [0, 1, 0] 38 94 KEY_102ND\n");
}

TEST_F(SessionGui, ExpectAllExitsWithOneUntilEveryKeyWasTestedAndAClickStartsOver) {
  start({"--expect-all"});
  ASSERT_TRUE(tap_every_key());
  EXPECT_TRUE(wait_readouts("tested 106/106", "most held 1"));

  // A click on the read-outs starts over; then the first key alone is tested.
  app_.move_to(450, 50);
  app_.button(1, true);
  app_.button(1, false);
  EXPECT_TRUE(wait_readouts("tested 0/106", "most held 0"));
  const PictureKey& esc = picture_keys()[0];
  EXPECT_TRUE(app_.wait_pixel(mark_x(esc), mark_y(esc), idle_rgb(esc)));
  tap(esc);
  const size_t lines = 2 * kSpecKeyCount;
  ASSERT_TRUE(wait_log(lines + 3));
  EXPECT_NE(log_lines()[lines].find("\"event\":\"reset\""), std::string::npos);
  EXPECT_EQ(close_and_wait(), 1);
  EXPECT_EQ(python_json(report_, "print(doc['tested'], len(doc['untested']))", false),
            "['KEY_ESC'] 105\n");
}

TEST_F(SessionGui, ExpectAllExitsWithZeroWhenEveryKeyWasTested) {
  start({"--expect-all"});
  ASSERT_TRUE(tap_every_key());
  EXPECT_EQ(close_and_wait(), 0);
  EXPECT_EQ(python_json(report_, "print(len(doc['tested']), doc['untested'], len(doc['presses']))",
                        false),
            "106 [] 106\n");
}

// Ctrl+C in the terminal ends the session as the close button does.
TEST_F(SessionGui, AnInterruptEndsTheSessionWithItsReport) {
  start({});
  tap(key_labelled("A", 87));
  ASSERT_TRUE(wait_log(2));
  ASSERT_EQ(kill(app_.pid(), SIGINT), 0);
  int exit_code = -1;
  ASSERT_TRUE(app_.wait_exit(10000, &exit_code));
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(python_json(report_, "print(doc['presses'])", false), "{'KEY_A': 1}\n");
}

// ---- the command line ------------------------------------------------------

TEST(SessionCommandLine, HelpAndVersionPrintAndExitWithoutADisplay) {
  const Outcome help = tastomat({"--help"}, nullptr);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, usage_text());
  EXPECT_EQ(help.err, "");
  const Outcome version = tastomat({"--version"}, nullptr);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tastomat 0.1.2.14\n");
  EXPECT_EQ(version.err, "");
}

TEST(SessionCommandLine, ABadCommandLineExitsWithTwoAndOneLineNamingIt) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},
      {"--chatter-ms", "0"},
      {"--chatter-ms", "501"},
      {"--chatter-ms", "x"},
      {"--log"},
      {"--report="},
      {"stray"},
      {"--session", "--help=1"},
      {"--log", "same.json", "--report", "same.json"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    const Outcome r = tastomat(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    const std::string named = args.back().substr(0, args.back().find('='));
    EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
  }
}

TEST(SessionCommandLine, NoDisplayOrAnUnwritableFileExitsWithOne) {
  const Outcome unset = tastomat({"--session"}, nullptr);
  EXPECT_EQ(unset.status, 1);
  EXPECT_EQ(unset.err, "tastomat: DISPLAY is not set\n");
  const Outcome missing = tastomat({}, ":4097");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tastomat: cannot open display \":4097\"\n");
  const Outcome log = tastomat({"--log", "/nonexistent/dir/log"});
  EXPECT_EQ(log.status, 1);
  EXPECT_EQ(log.err, "tastomat: cannot write '/nonexistent/dir/log': No such file or directory\n");
  const Outcome report = tastomat({"--report", "/nonexistent/dir/r.json"});
  EXPECT_EQ(report.status, 1);
  EXPECT_NE(report.err.find("/nonexistent/dir/r.json"), std::string::npos);
}

}  // namespace
