// What a session writes: one JSON object per key event for the log, and the
// JSON report of the whole session.
#ifndef TASTOMAT_SESSION_RECORD_H
#define TASTOMAT_SESSION_RECORD_H

#include "platform/platform.h"
#include "session.h"

#include <cstdint>
#include <string>

// The log line of an event the session has just been fed, without a newline:
// {"t_ms":…,"event":"down"|"up"|"repeat","key":…,"code":…,"held":…} with the
// platform's own code and the keys held after the event. Empty for an event
// the session ignored.
std::string log_line(const Session& session, const platform::KeyEvent& event, SessionStep step);

// The log line of a session started afresh: {"t_ms":0,"event":"reset",
// "held":…} with the keys still held.
std::string reset_line(const Session& session);

// The report, one JSON object ending in a newline. `end_time` is the
// window-system time the session ended at.
std::string report_json(const Session& session, const std::string& version, uint32_t end_time);

#endif
