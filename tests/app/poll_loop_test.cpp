// One polling pass over a built window, with key events fed to the record of
// held keys and a scripted tick.
#include "built_window.h"
#include "kbd_window.h"
#include "platform/key_stream.h"
#include "poll_loop.h"
#include "rate_meter.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <gtest/gtest.h>

#include <string>

namespace {

uint32_t scripted_tick = 0;
int tick_reads = 0;
uint32_t next_tick() {
  ++tick_reads;
  return scripted_tick;
}

Fl_Button* button_labelled(KbdWindow* window, const char* label, int x) {
  return static_cast<Fl_Button*>(child_labelled(window, label, x));
}

// A key event from the window system while our window has the focus.
void hold(int evdev, bool down) {
  platform::KeyEvent event{down ? platform::KeyEventKind::down : platform::KeyEventKind::up, evdev,
                           static_cast<unsigned>(evdev + 8), 0};
  ASSERT_TRUE(platform::key_record().take(&event, true));
}

}  // namespace

// Held keys light and are counted once per pass each; the tick is read once
// per child; indicators follow the state bits.
TEST(PollChildren, HeldKeysLightAndFeedTheMeters) {
  BuiltWindow window = build_window();
  Fl_Button* a = button_labelled(window.get(), "A", 87);
  Fl_Button* s = button_labelled(window.get(), "S", 127);
  Fl_Button* shift = button_labelled(window.get(), "shift ", 765);
  Fl_Button* u4 = button_labelled(window.get(), "u4", 885);
  ASSERT_TRUE(a && s && shift && u4);

  RateMeters meters;
  const int saved_state = Fl::e_state;
  Fl::e_state = FL_SHIFT | 0x8000;
  hold(30, true);  // A
  hold(31, true);  // S
  scripted_tick = 1000;
  tick_reads = 0;
  poll_children(window.get(), &meters, next_tick);  // opens the windows, counts 2
  EXPECT_EQ(tick_reads, window->children());
  EXPECT_EQ(a->value(), 1);
  EXPECT_EQ(s->value(), 1);
  EXPECT_EQ(shift->value(), 1);
  EXPECT_EQ(u4->value(), 1);
  EXPECT_EQ(std::string(window->boxRateSec->label()), "---");

  hold(31, false);
  scripted_tick = 2000;
  poll_children(window.get(), &meters, next_tick);  // 3 in 1000 ms
  EXPECT_EQ(s->value(), 0);
  EXPECT_EQ(std::string(window->boxRateSec->label()), "3.000 IO / sec.");

  hold(30, false);
  Fl::e_state = 0;
  scripted_tick = 9000;
  poll_children(window.get(), &meters, next_tick);  // nothing held: no report
  EXPECT_EQ(a->value(), 0);
  EXPECT_EQ(shift->value(), 0);
  EXPECT_EQ(std::string(window->boxRateSec->label()), "3.000 IO / sec.");
  Fl::e_state = saved_state;
}
