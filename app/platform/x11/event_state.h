// The X11 side's event state (event_state.cpp), following the events that
// keyboard.cpp's one system handler passes it.
#ifndef TASTOMAT_X11_EVENT_STATE_H
#define TASTOMAT_X11_EVENT_STATE_H

#include <X11/Xlib.h>

namespace platform {

// Keeps the modifier and lock state of platform::event_state() up to date;
// called with every event FLTK fetches, before FLTK handles it.
void follow_event_state(const XEvent& event);

}  // namespace platform

#endif
