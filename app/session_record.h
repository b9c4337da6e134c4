// What a session writes: one JSON object per key event for the log, and the
// JSON report of the whole session.
#ifndef TASTOMAT_SESSION_RECORD_H
#define TASTOMAT_SESSION_RECORD_H

#include "platform/platform.h"
#include "session.h"

#include <cstdint>
#include <string>
#include <vector>

// The log line of an event the session has just been fed, without a newline:
// {"t_ms":…,"event":"down"|"up"|"repeat","key":…,"code":…,"held":…} with the
// platform's own code and the keys held after the event; "t_us" instead of
// "t_ms" for an event with a microsecond stamp. Empty for an event the
// session ignored.
std::string log_line(const Session& session, const platform::KeyEvent& event, SessionStep step);

// The log line of a session started afresh: {"t_ms":0,"event":"reset",
// "held":…} with the keys still held.
std::string reset_line(const Session& session);

// The log line naming an input device the keys are read from:
// {"t_ms":0,"event":"device","path":…,"name":…}.
std::string device_line(const platform::KeyDevice& device);

// The report, one JSON object ending in a newline. `end_time` is the
// window-system time the session ended at. With input devices the report
// names them ("devices") and gives the keyboard's timing estimated from their
// stamps ("timing": interval_us, rate_hz, jitter_us, samples,
// histogram_bin_us and the histogram of each gap's distance from its
// multiple of the interval; null when it cannot be told). Chatter found on
// microsecond stamps has "gap_us" and "t_us" instead of "gap_ms" and "t_ms".
std::string report_json(const Session& session, const std::string& version, uint32_t end_time,
                        const std::vector<platform::KeyDevice>& devices = {});

#endif
