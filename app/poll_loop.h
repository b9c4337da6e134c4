// The tester's main loop: after every event FLTK handles, the window's key
// buttons and indicators are set from the keyboard and event state, and held
// keys feed the rate meters.
#ifndef TASTOMAT_POLL_LOOP_H
#define TASTOMAT_POLL_LOOP_H

#include <cstdint>

class KbdWindow;
class RateMeters;

// Claims every FL_SHORTCUT, so no key press closes the window (Escape) or
// reaches the system's default handling; declines everything else. While a
// modal dialog is up it claims nothing, so Escape cancels the dialog.
int shortcut_handler(int event);

// One pass over the window's children: keys follow platform::key_held of the
// evdev code they carry as argument, indicators platform::event_state, and
// every held key is counted by the meters (unless null) at tick() (read once
// per child).
void poll_children(KbdWindow* window, RateMeters* meters, uint32_t (*tick)());

// Waits for events and polls after each until no window is shown. Without
// `feed_meters` the read-outs are left to someone else.
void run_polling_loop(KbdWindow* window, bool feed_meters = true);

#endif
