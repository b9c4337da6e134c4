// What the X server's keyboard layout does to the tester: live legends read
// from the keys of a window built here (and relabelled when setxkbmap changes
// the keymap while it runs), and the preset --layout auto picks for each
// keyboard model. Each test puts the server's keymap back as it found it.
#include <gtest/gtest.h>

#include "flat_look.h"
#include "kbd_window.h"
#include "key_names.h"
#include "layout.h"
#include "live_legends.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/server_keymap.h"
#include "support/x11_app.h"

#include <FL/Fl.H>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using KeyboardLayout = server_keymap::KeymapTest;

// The labels of the window's keys by evdev name.
std::map<std::string, std::string> labels_of(KbdWindow* window, const Layout& layout) {
  std::map<std::string, std::string> labels;
  size_t index = 0;
  for (int i = 0; i < window->children(); ++i)
    if (window->child(i)->callback() == key_marker_cb)
      labels[key_name(layout.keys[index++].evdev)] = window->child(i)->label();
  return labels;
}

// Lets the window take the server's events until the key shows `label`.
bool wait_label(KbdWindow* window, const Layout& layout, const char* key, const char* label) {
  return xtest::wait_until(
      [&] {
        Fl::wait(0.01);
        return labels_of(window, layout)[key] == label;
      },
      10000);
}

struct Legend {
  const char* key;
  const char* label;
};

void expect_legends(KbdWindow* window, const Layout& layout, const std::vector<Legend>& legends) {
  const std::map<std::string, std::string> labels = labels_of(window, layout);
  for (const Legend& legend : legends) EXPECT_EQ(labels.at(legend.key), legend.label) << legend.key;
}

TEST_F(KeyboardLayout, LiveLegendsFollowTheKeymapWhileTheWindowRuns) {
  set_keymap("pc105", "us");
  Layout iso;
  ASSERT_TRUE(preset_layout("iso105", &iso));
  select_scheme("flat");
  std::unique_ptr<KbdWindow> window(create_kbd_window(iso));
  window->show();
  LiveLegends legends(window.get(), iso);
  expect_legends(window.get(), iso,
                 {{"KEY_Z", "Z"}, {"KEY_Y", "Y"}, {"KEY_102ND", "<"}, {"KEY_BACKSLASH", "\\"},
                  {"KEY_GRAVE", "`"}, {"KEY_LEFTSHIFT", "Shift"}, {"KEY_F1", "F1"}});

  set_keymap("pc105", "de");
  ASSERT_TRUE(wait_label(window.get(), iso, "KEY_Z", "Y")) << "no new legends after setxkbmap de";
  // Letters in capitals where Shift gives them; ß and the dead keys as they
  // are; names, the space bar and the keypad's digits unchanged.
  expect_legends(window.get(), iso,
                 {{"KEY_Y", "Z"},
                  {"KEY_Z", "Y"},
                  {"KEY_SEMICOLON", "\xc3\x96"},
                  {"KEY_APOSTROPHE", "\xc3\x84"},
                  {"KEY_LEFTBRACE", "\xc3\x9c"},
                  {"KEY_MINUS", "\xc3\x9f"},
                  {"KEY_EQUAL", "\xc2\xb4"},
                  {"KEY_GRAVE", "^"},
                  {"KEY_RIGHTBRACE", "+"},
                  {"KEY_BACKSLASH", "#"},
                  {"KEY_102ND", "<"},
                  {"KEY_LEFTSHIFT", "Shift"},
                  {"KEY_ENTER", "Enter"},
                  {"KEY_SPACE", " "},
                  {"KEY_KP7", "7"},
                  {"KEY_ESC", "ESC"}});

  // FLTK's label characters stay what they are.
  set_keymap("pc105", "fr");
  ASSERT_TRUE(wait_label(window.get(), iso, "KEY_Q", "A")) << "no new legends after setxkbmap fr";
  expect_legends(window.get(), iso, {{"KEY_1", "&&"}, {"KEY_2", "\xc3\xa9"}, {"KEY_SEMICOLON", "M"}});
}

// Without --labels live the legends are the layout's, whatever the keymap.
TEST_F(KeyboardLayout, LayoutLegendsIgnoreTheKeymap) {
  set_keymap("pc105", "de");
  Layout iso;
  ASSERT_TRUE(preset_layout("iso105", &iso));
  std::unique_ptr<KbdWindow> window(create_kbd_window(iso));
  expect_legends(window.get(), iso, {{"KEY_Z", "Z"}, {"KEY_Y", "Y"}, {"KEY_102ND", "\\"}});
}

// The preset auto picks, as the session report names it.
TEST_F(KeyboardLayout, AutoPicksThePresetOfTheKeyboardModel) {
  const scratch::Dir dir("tastomat-auto");
  ASSERT_TRUE(dir.ok());
  const std::string report = dir.path("report.json");
  struct Case {
    const char* model;
    const char* layout;
    const char* picked;  // the preset and its key count
  };
  const Case cases[] = {{"pc104", "us", "ansi104 104"},
                        {"pc105", "de", "iso105 105"},
                        {"jp106", "jp", "jis109 109"},
                        {"pc101", "us", "spec 106"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    set_keymap(c.model, c.layout);
    xtest::XApp app;
    ASSERT_TRUE(app.start(TASTOMAT_BIN, {"--layout", "auto", "--report", report}, "tstmwin")) << app.error();
    ASSERT_TRUE(app.request_close());
    int status = -1;
    ASSERT_TRUE(app.wait_exit(10000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(program_run::python_json(report, "print(doc['layout'], doc['keys'])", false),
              std::string(c.picked) + "\n");
  }
}

}  // namespace
