// The polling main loop. Widgets never act on their own: all they show is set
// here, once per handled event.
#include "poll_loop.h"

#include "kbd_window.h"
#include "platform/platform.h"
#include "rate_meter.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

// Copies keyboard and event state into the window's widgets after each handled event: the loop
// calls one pass over the children, and each child's callback picks how it is polled.
int shortcut_handler(int event) { return event == FL_SHORTCUT && Fl::modal() == nullptr ? 1 : 0; }

namespace {

void poll_key(KbdWindow* window, Fl_Button* key, RateMeters* meters, uint32_t now) {
  const int held = platform::key_held(static_cast<int>(key->argument())) ? 1 : 0;
  if (held != key->value()) key->value(held);
  // Counts passes, not presses: a key held through five passes adds five observations.
  if (meters != nullptr && key->value()) meters->observe(now, window->boxRateSec, window->boxRateMin);
}

void poll_indicator(Fl_Button* indicator) {
  // The argument is a mask, so one matching bit is enough to light the indicator.
  const int bits = static_cast<int>(indicator->argument()) & platform::event_state();
  const int on = bits != 0 ? 1 : 0;
  if (on != indicator->value()) indicator->value(on);
}

}  // namespace

void poll_children(KbdWindow* window, RateMeters* meters, uint32_t (*tick)()) {
  for (int i = 0; i < window->children(); ++i) {
    Fl_Widget* child = window->array()[i];
    const uint32_t now = tick();
    // The callback serves as the type tag, so the cast below holds only while this callback is
    // given to Fl_Button children alone.
    if (child->callback() == key_marker_cb) {
      poll_key(window, static_cast<Fl_Button*>(child), meters, now);
    } else if (child->callback() == state_marker_cb) {
      poll_indicator(static_cast<Fl_Button*>(child));
    }
  }
}

void run_polling_loop(KbdWindow* window, bool feed_meters) {
  RateMeters meters;
  RateMeters* fed = feed_meters ? &meters : nullptr;
  while (Fl::wait()) poll_children(window, fed, platform::tick_ms);
}
