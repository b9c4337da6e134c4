// The session view: the texts of the read-outs and of a key's tooltip, the
// look it gives the window, and "Save report…" writing the report whole.
#include "session_view.h"

#include "built_window.h"
#include "kbd_window.h"
#include "layout.h"
#include "session_look.h"

#include <FL/Fl_Box.H>
#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <memory>

namespace {

using platform::KeyEvent;
using platform::KeyEventKind;

TEST(SessionViewTexts, ReadoutsCountTestedKeysChatterAndTheRateOnceKnown) {
  Session s({30, 31, 32}, 30, 0);
  EXPECT_EQ(tested_readout_text(s), "tested 0/3 \u00b7 chatter 0");
  s.feed({KeyEventKind::down, 30, 38, 10});
  s.feed({KeyEventKind::down, 31, 39, 11});
  s.feed({KeyEventKind::up, 31, 39, 12});
  s.feed({KeyEventKind::down, 31, 39, 15});
  EXPECT_EQ(tested_readout_text(s), "tested 2/3 \u00b7 chatter 1");
  EXPECT_EQ(held_readout_text(s, 0), "most held 2");
  EXPECT_EQ(held_readout_text(s, 1000), "most held 2 \u00b7 1000 Hz");
}

TEST(SessionViewTexts, ATooltipSaysPressesChatterGapAndHold) {
  KeyStats stats;
  EXPECT_EQ(key_tooltip_text(stats), "presses: 0\nchatter: 0, smallest gap none\nlongest hold: 0 ms");
  stats.presses = 7;
  stats.chatter = 2;
  stats.has_gap = true;
  stats.smallest_gap_us = 4000;
  stats.longest_hold_us = 812250;
  EXPECT_EQ(key_tooltip_text(stats), "presses: 7\nchatter: 2, smallest gap 4 ms\nlongest hold: 812.250 ms");
}

// A session recolours the keys (held colours 3:1 from idle), widens the
// read-outs and writes its report where "Save report…" is told to.
TEST(SessionViewWindow, TheReportIsSavedWholeWhereAsked) {
  const BuiltWindow window(create_kbd_window(spec_layout()));
  const Options options;
  SessionView view(window.get(), spec_layout(), options, {});
  EXPECT_EQ(window->boxRateSec->w(), kSessionReadoutW);
  Fl_Widget* prtsc = nullptr;
  for (int i = 0; i < window->children(); ++i)
    if (window->child(i)->label() != nullptr && std::string(window->child(i)->label()) == "PrtSc")
      prtsc = window->child(i);
  ASSERT_NE(prtsc, nullptr);
  EXPECT_EQ(prtsc->color(), high_contrast_face(0x333366ff));
  EXPECT_EQ(prtsc->selection_color(), high_contrast_held(prtsc->color()));

  const scratch::Dir folder("tastomat-save");
  ASSERT_TRUE(folder.ok());
  std::string error;
  ASSERT_TRUE(view.save_report(folder.path("saved.json"), &error)) << error;
  const std::string text = folder.read("saved.json");
  EXPECT_NE(text.find("\"keys\": 106"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_FALSE(view.save_report(folder.path("missing/saved.json"), &error));
  EXPECT_NE(error.find("missing/saved.json"), std::string::npos) << error;
}

}  // namespace
