// The one key stream of the running program, inside the platform layer: the
// record of held keys that every source feeds (feed_key_event), the listener
// it passes counted events to, and what each side supplies for it.
#ifndef TASTOMAT_KEY_STREAM_H
#define TASTOMAT_KEY_STREAM_H

#include "platform/key_record.h"
#include "platform/platform.h"

#include <vector>

namespace platform {

// The program's record (tests feed it directly, with a focus of their own).
KeyRecord& key_record();

// Passes ups the record produced to the listener, in order.
void pass_releases(const std::vector<KeyEvent>& ups);

// Each side: true while one of the program's windows has the keyboard focus,
// as of the event being handled.
bool keyboard_focused();

}  // namespace platform

#endif
