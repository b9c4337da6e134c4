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
#include "support/physical_keys.h"
#include "platform/platform.h"
#include "session_look.h"
#include "session_view.h"
#include "support/contrast.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/tester_screen.h"
#include "support/x11_app.h"
#include "tastomat_version.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// A pixel of a key's fill above its label, one inside its mark's bar and
// one of the bar's rim.
int fill_x(const PictureKey& k) { return k.x + 3; }
int fill_y(const PictureKey& k) { return k.y + 3; }
int mark_x(const PictureKey& k) { return mark_bar(k.x, k.y, k.w, k.h).x + 2; }
int mark_y(const PictureKey& k) { return mark_bar(k.x, k.y, k.w, k.h).y + 2; }
int rim_x(const PictureKey& k) { return mark_bar(k.x, k.y, k.w, k.h).x; }

uint32_t rgb(Fl_Color colour) { return static_cast<uint32_t>(colour >> 8); }
// A session shows every key in its high-contrast colours.
uint32_t idle_rgb(const PictureKey& key) { return tester_screen::idle_rgb(key, true); }
uint32_t held_rgb(const PictureKey& key) { return tester_screen::held_rgb(key, true); }

// ---- the read-outs as this process's FLTK draws them -----------------------

// A window of ours with two read-outs like the tester's, drawn on the same
// display, gives the pixels the tester's read-outs must show for two texts.
class ReferenceReadouts {
 public:
  ReferenceReadouts() {
    select_scheme("flat");
    // Clear of the tester's window, which has the screen's top-left corner.
    window_.reset(new Fl_Window(700, 900, kSessionReadoutW, 60, "reference"));
    upper_ = new Fl_Box(0, 0, kSessionReadoutW, 30);
    lower_ = new Fl_Box(0, 30, kSessionReadoutW, 30);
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
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  void TearDown() override { unsetenv("XDG_STATE_HOME"); }

  // Starts the tester with `args` and the fixture's log and (unless
  // `with_report` is false) report.
  void start(std::vector<std::string> args, bool with_report = true) {
    args.push_back("--log");
    args.push_back(log_);
    if (with_report) {
      args.push_back("--report");
      args.push_back(report_);
    }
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

  std::vector<std::string> log_lines() const { return scratch::read_lines(log_); }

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
              return drawn && app_.grab(kSessionReadoutX, 30, kSessionReadoutW, 60).pixels == expected.pixels;
            },
            10000))
      return ::testing::AssertionSuccess();
    const Snapshot got = app_.grab(kSessionReadoutX, 30, kSessionReadoutW, 60);
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < got.pixels.size() && i < expected.pixels.size(); ++i)
      if (got.pixels[i] != expected.pixels[i] && differ++ == 0) first = i;
    return ::testing::AssertionFailure()
           << "the read-outs do not show " << upper << " / " << lower << ": " << differ
           << " pixels differ, the first at " << first % kSessionReadoutW << "," << first / kSessionReadoutW;
  }

  void tap(const PictureKey& key) { app_.tap(x_keycode(key)); }

  // Top-level windows shown on the display besides the tester's: menus are
  // override-redirect windows, dialogs are not.
  size_t shown_windows(bool menus, Window* last = nullptr) const {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0, shown = 0;
    if (!XQueryTree(app_.display(), DefaultRootWindow(app_.display()), &root, &parent, &children, &count))
      return 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (children[i] != app_.window() && XGetWindowAttributes(app_.display(), children[i], &a) &&
          a.map_state == IsViewable && (a.override_redirect != 0) == menus) {
        ++shown;
        if (last != nullptr) *last = children[i];
      }
    }
    if (children != nullptr) XFree(children);
    return shown;
  }

  // Opens the read-outs' menu with mouse button `button`, picks its first
  // entry ("Reset session…") by keyboard and answers the question with
  // `answer` (Return: reset, Escape: cancel). True once the question is gone.
  ::testing::AssertionResult answer_reset(unsigned button, unsigned long answer) {
    const size_t dialogs = shown_windows(false);
    app_.move_to(450, 50);
    app_.button(button, true);
    app_.button(button, false);
    if (!xtest::wait_until([&] { return shown_windows(true) > 0; }, 10000))
      return ::testing::AssertionFailure() << "no menu";
    app_.tap(app_.keycode(XK_Down));
    app_.tap(app_.keycode(XK_Return));
    Window question = 0;
    if (!xtest::wait_until([&] { return shown_windows(true) == 0 && shown_windows(false, &question) > dialogs; },
                           10000))
      return ::testing::AssertionFailure() << "no question";
    // The focus goes to the question, as a window manager would give it.
    XSetInputFocus(app_.display(), question, RevertToParent, CurrentTime);
    XSync(app_.display(), False);
    app_.tap(app_.keycode(answer));
    if (!xtest::wait_until([&] { return shown_windows(false) == dialogs; }, 10000))
      return ::testing::AssertionFailure() << "the question stays";
    // And back to the tester, as a window manager would when it goes.
    if (!app_.focus()) return ::testing::AssertionFailure() << "no focus back";
    return ::testing::AssertionSuccess();
  }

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

  scratch::Dir dir_{"tastomat-session"};
  const std::string log_ = dir_.path("events.jsonl");
  const std::string report_ = dir_.path("report.json");
  XApp app_;
  ReferenceReadouts reference_;
};

TEST_F(SessionGui, ATestedKeyKeepsItsMarkAfterReleaseAndTheReadoutsCount) {
  start({"--session"});
  const PictureKey& a = key_labelled("A", 87);
  EXPECT_TRUE(wait_readouts("tested 0/106 \u00b7 chatter 0", "most held 0"));
  EXPECT_EQ(app_.pixel(mark_x(a), mark_y(a)), idle_rgb(a));

  app_.key(x_keycode(a), true);
  ASSERT_TRUE(wait_log(1));
  EXPECT_TRUE(app_.wait_pixel(fill_x(a), fill_y(a), held_rgb(a))) << "held colour";
  EXPECT_TRUE(app_.wait_pixel(mark_x(a), mark_y(a), rgb(kTestedMarkColour)));
  app_.key(x_keycode(a), false);
  ASSERT_TRUE(wait_log(2));
  EXPECT_TRUE(app_.wait_pixel(fill_x(a), fill_y(a), idle_rgb(a))) << "idle colour";
  EXPECT_EQ(app_.pixel(mark_x(a), mark_y(a)), rgb(kTestedMarkColour));
  EXPECT_TRUE(wait_readouts("tested 1/106 \u00b7 chatter 0", "most held 1"));

  // The label is not covered: the key's middle row looks as without a mark.
  const PictureKey& s = key_labelled("S", 127);
  const Snapshot label_a = app_.grab(a.x + 2, a.y + 8, a.w - 4, 22);
  tap(s);
  ASSERT_TRUE(wait_log(4));
  const Snapshot label_s = app_.grab(s.x + 2, s.y + 8, s.w - 4, 22);
  EXPECT_NE(label_a.pixels, label_s.pixels) << "the two labels differ";
  EXPECT_TRUE(wait_readouts("tested 2/106 \u00b7 chatter 0", "most held 1"));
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
  EXPECT_TRUE(wait_readouts("tested 8/106 \u00b7 chatter 0", "most held 8"));
  for (const unsigned code : codes) app_.key(code, false);
  ASSERT_TRUE(wait_log(16));
  EXPECT_TRUE(wait_readouts("tested 8/106 \u00b7 chatter 0", "most held 8"));
  EXPECT_EQ(close_and_wait(), 0);
  EXPECT_EQ(
      python_json(report_,
                  "print(doc['max_held'], ' '.join(doc['max_held_keys']), len(doc['tested']))",
                  false),
      "8 KEY_A KEY_S KEY_D KEY_F KEY_G KEY_H KEY_J KEY_K 8\n");
}

// ---- contrast, measured on the screen --------------------------------------

using contrast::Vision;

struct Measured {
  std::string what;
  uint32_t a, b;
};

// The pixel of `shot` in the box that stands out most from `face`: the core
// of a legend drawn on it.
uint32_t most_distinct(const Snapshot& shot, int x, int y, int w, int h, uint32_t face) {
  uint32_t best = face;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (contrast::ratio(shot.at(i, j), face) > contrast::ratio(best, face)) best = shot.at(i, j);
  return best;
}

// A key's legend area: inside its outline, above where a mark's bar goes.
uint32_t legend_pixel(const Snapshot& shot, const PictureKey& k, uint32_t face) {
  return most_distinct(shot, k.x + 2, k.y + 2, k.w - 4, mark_bar(k.x, k.y, k.w, k.h).y - k.y - 10, face);
}

void expect_at_least(const std::vector<Measured>& pairs, double least, std::vector<Vision> visions) {
  static const char* const kNames[] = {"normal", "protanopia", "deuteranopia"};
  for (const Measured& m : pairs)
    for (const Vision v : visions) {
      const double r = contrast::ratio(m.a, m.b, v);
      std::printf("contrast %-44s %-12s %06x/%06x %5.2f\n", m.what.c_str(), kNames[static_cast<int>(v)], m.a, m.b, r);
      EXPECT_GE(r, least) << m.what << " (" << kNames[static_cast<int>(v)] << ")";
    }
}

// Every ratio is computed from the pixels of one screenshot of a session:
// a grey, a blue and a red key held with Shift (its indicator lit), keys of
// each colour tested, Escape chattering, the skipped sample of the legend.
TEST_F(SessionGui, HeldKeysLegendsAndMarksStandOutInEveryColour) {
  start({"--chatter-ms", "250"});
  const PictureKey& grey = key_labelled("A", 87);
  const PictureKey& blue = key_labelled("PrtSc", 625);
  const PictureKey& red = key_labelled("@4-->", 535);
  const PictureKey& esc = key_labelled("ESC", 15);
  const PictureKey held[] = {key_labelled("S", 127), key_labelled("Ins", 625), key_labelled("ESC", 15)};
  for (const PictureKey* k : {&grey, &blue, &red}) tap(*k);
  tap(esc);
  ASSERT_TRUE(wait_log(8));
  for (const PictureKey& k : held) app_.key(x_keycode(k), true);
  app_.key(x_keycode(key_labelled("Shift", 15)), true);
  ASSERT_TRUE(wait_log(12));
  ASSERT_TRUE(app_.wait_pixel(mark_x(esc), mark_y(esc), rgb(kChatterMarkColour)));
  const IndicatorSpec& indicator = kIndicators[0];       // shift
  const IndicatorSpec& idle_indicator = kIndicators[1];  // lock
  ASSERT_TRUE(xtest::wait_until(
      [&] {
        return app_.pixel(indicator.x + 3, indicator.y + 3) != app_.pixel(idle_indicator.x + 3, idle_indicator.y + 3);
      },
      10000));
  const Snapshot shot = app_.grab();
  for (const PictureKey& k : held) app_.key(x_keycode(k), false);
  app_.key(x_keycode(key_labelled("Shift", 15)), false);

  auto face_of = [&](const PictureKey& k) { return shot.at(fill_x(k), fill_y(k)); };
  std::vector<Measured> faces = {{"grey", face_of(grey), 0}, {"blue", face_of(blue), 0}, {"red", face_of(red), 0}};
  const uint32_t held_faces[] = {face_of(held[0]), face_of(held[1]), face_of(held[2])};
  const uint32_t lit = shot.at(indicator.x + 3, indicator.y + 3);
  const uint32_t unlit = shot.at(idle_indicator.x + 3, idle_indicator.y + 3);

  std::vector<Measured> states, legends;
  const PictureKey* idle_keys[] = {&grey, &blue, &red};
  for (int i = 0; i < 3; ++i) {
    states.push_back({faces[i].what + " key held / idle", held_faces[i], faces[i].a});
    legends.push_back({faces[i].what + " key legend idle", legend_pixel(shot, *idle_keys[i], faces[i].a), faces[i].a});
    legends.push_back({faces[i].what + " key legend held", legend_pixel(shot, held[i], held_faces[i]), held_faces[i]});
  }
  states.push_back({"indicator lit / idle", lit, unlit});
  legends.push_back({"indicator legend idle",
                     most_distinct(shot, idle_indicator.x + 2, idle_indicator.y + 2, 36, 16, unlit), unlit});
  legends.push_back({"indicator legend lit", most_distinct(shot, indicator.x + 2, indicator.y + 2, 36, 16, lit), lit});
  expect_at_least(states, 3.0, {Vision::normal});
  expect_at_least(legends, 4.5, {Vision::normal});

  // The marks: fills of the tested and chatter bars, their rim, and the
  // hatching of the legend's skipped sample (its darkest pixel).
  const int sample_x = kLegendX + legend_sample_offset(KeyMark::skipped);
  const uint32_t sample_face = shot.at(sample_x + 1, kLegendY + 1);
  const uint32_t marks[] = {
      shot.at(mark_x(grey), mark_y(grey)),
      shot.at(mark_x(esc), mark_y(esc)),
      most_distinct(shot, sample_x + 2, kLegendY + 2, kLegendSampleWidth - 4, kLegendH - 4, sample_face),
  };
  const char* const mark_names[] = {"tested", "chatter", "skipped"};
  EXPECT_EQ(shot.at(mark_x(blue), mark_y(blue)), marks[0]);
  EXPECT_EQ(shot.at(mark_x(red), mark_y(red)), marks[0]);
  const uint32_t rim = shot.at(rim_x(esc), mark_y(esc));
  std::vector<Measured> against_faces, between;
  for (const Measured& face : faces) {
    against_faces.push_back({std::string("tested fill / ") + face.what, marks[0], face.a});
    against_faces.push_back({std::string("chatter rim / ") + face.what, rim, face.a});
    against_faces.push_back({std::string("skipped hatching / ") + face.what, marks[2], face.a});
  }
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      between.push_back({std::string(mark_names[i]) + " / " + mark_names[j], marks[i], marks[j]});
  expect_at_least(against_faces, 3.0, {Vision::normal});
  expect_at_least(between, 3.0, {Vision::normal, Vision::protanopia, Vision::deuteranopia});
  EXPECT_EQ(close_and_wait(), 0);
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
  EXPECT_TRUE(wait_readouts("tested 106/106 \u00b7 chatter 0", "most held 1"));

  // The read-outs' menu starts over once the question is answered so; keys
  // typed into the menu and the question are not the test's.
  ASSERT_TRUE(answer_reset(3, XK_Escape));
  EXPECT_TRUE(wait_readouts("tested 106/106 \u00b7 chatter 0", "most held 1")) << "cancelled";
  ASSERT_TRUE(answer_reset(1, XK_Return));
  EXPECT_TRUE(wait_readouts("tested 0/106 \u00b7 chatter 0", "most held 0"));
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

// The mouse resting on a key shows its tooltip (a window of its own).
TEST_F(SessionGui, AKeyShowsItsTooltipWhenTheMouseRestsOnIt) {
  start({});
  const PictureKey& a = key_labelled("A", 87);
  tap(a);
  ASSERT_TRUE(wait_log(2));
  app_.move_to(a.x + 5, a.y + 5);
  app_.move_to(a.x + 6, a.y + 6);
  EXPECT_TRUE(xtest::wait_until([&] { return shown_windows(true) == 1; }, 10000)) << "no tooltip";
  app_.move_to(700, 60);  // the read-outs: no key, no tooltip
  EXPECT_TRUE(xtest::wait_until([&] { return shown_windows(true) == 0; }, 10000));
  EXPECT_EQ(close_and_wait(), 0);
}

// --high-contrast gives the plain window the session's colours.
TEST(HighContrast, ThePlainWindowTakesTheHighContrastColours) {
  XApp app;
  ASSERT_TRUE(app.start(TASTOMAT_BIN, {"--high-contrast"}, "tstmwin")) << app.error();
  const PictureKey& prtsc = key_labelled("PrtSc", 625);
  EXPECT_TRUE(app.wait_pixel(fill_x(prtsc), fill_y(prtsc), idle_rgb(prtsc)));
  const PictureKey& esc = key_labelled("ESC", 15);
  EXPECT_EQ(app.pixel(fill_x(esc), fill_y(esc)), idle_rgb(esc));
}

// ---- what a session keeps --------------------------------------------------

// The files in `folder`, by name.
std::vector<std::string> files_in(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Without --report, closing the window and a termination signal each keep
// the report in the state folder, under a name with the date and time.
TEST_F(SessionGui, WithoutAReportFileTheReportIsKeptInTheStateFolder) {
  setenv("XDG_STATE_HOME", dir_.str().c_str(), 1);
  const std::string kept = dir_.path("tastomat");
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "close button");
    std::filesystem::remove_all(kept);
    start({"--session"}, false);
    tap(key_labelled("Q", 69));
    ASSERT_TRUE(wait_log(2));
    if (by_signal) {
      ASSERT_EQ(kill(app_.pid(), SIGTERM), 0);
      int exit_code = -1;
      ASSERT_TRUE(app_.wait_exit(10000, &exit_code));
      EXPECT_EQ(exit_code, 0);
    } else {
      EXPECT_EQ(close_and_wait(), 0);
    }
    const std::vector<std::string> names = files_in(kept);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].size(), std::string("session-2026-12-30-214512.json").size()) << names[0];
    EXPECT_EQ(names[0].compare(0, 8, "session-"), 0) << names[0];
    EXPECT_EQ(python_json(kept + "/" + names[0], "print(doc['presses'])", false), "{'KEY_Q': 1}\n");
  }
}

// A session killed outright keeps every log line it wrote, whole, and a
// whole report of its keys up to a moment before: the report on disk follows
// the session (replaced whole each time, an earlier one with --report
// first), in the --report file or, without one, in the state folder.
TEST_F(SessionGui, AKilledSessionKeepsItsLogLinesAndAWholeReportOfItsKeys) {
  for (const bool with_report : {true, false}) {
    SCOPED_TRACE(with_report ? "--report" : "state folder");
    std::filesystem::remove_all(dir_.path("tastomat"));
    std::filesystem::remove(log_);
    std::ofstream(report_) << "{\"earlier\": true}\n";
    setenv("XDG_STATE_HOME", dir_.str().c_str(), 1);
    start({"--session"}, with_report);
    const auto report_path = [&] {
      if (with_report) return report_;
      const std::vector<std::string> kept = files_in(dir_.path("tastomat"));
      return kept.size() == 1 ? dir_.path("tastomat") + "/" + kept[0] : std::string();
    };
    const auto reported = [&] {
      const std::string path = report_path();
      return path.empty() ? std::string() : python_json(path, "print(' '.join(k[4:] for k in doc['presses']))", false);
    };
    // Two rounds: the report follows the session, not only its first keys.
    size_t lines = 0;
    std::string typed;
    for (const std::vector<const char*>& round : {std::vector<const char*>{"Z", "X", "C"}, {"V", "B"}}) {
      for (const char* label : round) {
        for (const PictureKey& key : picture_keys())
          if (std::string(key.label) == label && key.y == 300) tap(key);
        ASSERT_TRUE(wait_log(lines += 2));
        typed += (typed.empty() ? "" : " ") + std::string(label);
      }
      EXPECT_TRUE(xtest::wait_until([&] { return reported() == typed + "\n"; }, 10000))
          << "the report on disk shows " << reported() << " after " << typed;
    }
    ASSERT_EQ(kill(app_.pid(), SIGKILL), 0);
    int exit_code = 0;
    EXPECT_FALSE(app_.wait_exit(10000, &exit_code)) << "a killed program does not exit";
    EXPECT_EQ(python_json(log_, "print(len(lines), ' '.join(l['key'][4:] for l in lines[::2]))", true),
              "10 Z X C V B\n");
    EXPECT_EQ(python_json(report_path(), "print(doc['version'], doc['tested'][:2], doc['max_held'])", false),
              TASTOMAT_VERSION " ['KEY_Z', 'KEY_X'] 1\n");
    if (with_report) {
      EXPECT_EQ(files_in(dir_.str()), (std::vector<std::string>{"events.jsonl", "report.json"}))
          << "no temporary file is left";
    } else {
      EXPECT_EQ(python_json(report_, "print(doc)", false), "{'earlier': True}\n");
      EXPECT_EQ(files_in(dir_.path("tastomat")).size(), 1u) << "no temporary file is left";
    }
  }
}

// The pixels of an RGB or RGBA image with unpadded rows.
Snapshot pixels_of(const Fl_Image& image) {
  Snapshot shot{image.w(), image.h(), {}};
  const unsigned char* data = reinterpret_cast<const unsigned char*>(image.data()[0]);
  for (int i = 0; i < image.w() * image.h(); ++i) {
    const unsigned char* p = data + static_cast<size_t>(i) * image.d();
    shot.pixels.push_back(static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
  }
  return shot;
}

// --report-image: the keys with their marks and press counts, shaded by how
// often they were pressed, under a title; legends stand out at 4.5:1 in grey
// (luminance is what a grey print keeps).
TEST_F(SessionGui, TheReportPictureShadesKeysByPressesAndReadsInGrey) {
  const std::string picture = dir_.path("session.png");
  start({"--report-image", picture, "--skip", "KEY_SYSRQ"});
  const PictureKey& once = key_labelled("W", 109);
  const PictureKey& often = key_labelled("E", 149);
  size_t lines = 0;
  for (const PictureKey* k : {&once, &often, &often, &often, &often}) {
    tap(*k);
    ASSERT_TRUE(wait_log(lines += 2));
  }
  EXPECT_EQ(close_and_wait(), 0);
  Fl_PNG_Image png(picture.c_str());
  ASSERT_GT(png.w(), 0) << "no PNG at " << picture;
  EXPECT_EQ(png.w(), 910 + 24);
  const Snapshot shot = pixels_of(png);
  // Keys lie where the window has them, shifted so the keyboard's top-left
  // corner (15, 120) is at (12, 30).
  auto face = [&](const PictureKey& k) { return shot.at(k.x - 15 + 12 + 3, k.y - 120 + 30 + 14); };
  const PictureKey& untested = key_labelled("R", 189);
  EXPECT_EQ(face(untested), 0xffffffu);
  EXPECT_LT(contrast::luminance(face(often)), contrast::luminance(face(once)));
  EXPECT_LT(contrast::luminance(face(once)), contrast::luminance(face(untested)));
  for (const PictureKey* k : {&untested, &once, &often}) {
    const int x = k->x - 15 + 12, y = k->y - 120 + 30;
    const uint32_t ink = most_distinct(shot, x + 2, y + 2, k->w - 4, 26, face(*k));
    EXPECT_GE(contrast::ratio(ink, face(*k)), 4.5) << k->label;
  }
  // The skipped key is hatched down to the foot of its face, the untested
  // one is white there.
  auto dark_at_foot = [&](const PictureKey& k) {
    const int x = k.x - 15 + 12, y = k.y - 120 + 30 + k.h - 4;
    for (int i = x + 3; i < x + k.w - 3; ++i)
      if (contrast::luminance(shot.at(i, y)) < 0.2) return true;
    return false;
  };
  EXPECT_TRUE(dark_at_foot(key_labelled("PrtSc", 625)));
  EXPECT_FALSE(dark_at_foot(untested));
  // The title line is drawn.
  bool title = false;
  for (int x = 12; x < 300 && !title; ++x) title = shot.at(x, 15) == 0;
  EXPECT_TRUE(title);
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
