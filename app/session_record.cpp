// JSON text of the session log and report, written by hand: the shapes are
// fixed and small.
#include "session_record.h"

#include "key_names.h"

#include <cstdio>
#include <utility>
#include <vector>

// Builds the log lines and the final report as JSON text from a session's state. Small helpers
// turn codes into quoted names and join them into lists and objects, and the report puts these
// ready-made pieces together under fixed member names. Free text goes through the escaping here,
// while numbers and fixed words are written directly. Nothing here changes the session, so each
// line shows its state at the time of the call.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes of 0x80 and up would be negative and pass for control
    // characters below; as unsigned they are copied unchanged.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

namespace {

const char* event_name(SessionStep step) {
  switch (step) {
    case SessionStep::press:
      return "down";
    case SessionStep::release:
      return "up";
    case SessionStep::repeat:
      return "repeat";
    case SessionStep::ignored:
      break;
  }
  // Null tells log_line that the event gets no line.
  return nullptr;
}

std::string name_list(const std::vector<int>& codes) {
  std::string out = "[";
  for (size_t i = 0; i < codes.size(); ++i) out += (i ? "," : "") + json_string(key_name(codes[i]));
  return out + "]";
}

// Picture keys in table order, then the keys off the picture by code.
std::vector<int> codes_in_report_order(const Session& session) {
  std::vector<int> codes = session.picture();
  // The session puts a code in this set only when the picture lacks it, so the appended part
  // repeats none of the picture's keys.
  codes.insert(codes.end(), session.off_picture().begin(), session.off_picture().end());
  return codes;
}

std::string presses_object(const Session& session) {
  std::string out = "{";
  bool first = true;
  for (const int code : codes_in_report_order(session)) {
    const auto it = session.presses().find(code);
    // Keys without a fresh press are left out rather than written as 0, including those seen only
    // through auto-repeat.
    if (it == session.presses().end()) continue;
    out += (first ? "" : ",") + json_string(key_name(code)) + ":" + std::to_string(it->second);
    first = false;
  }
  return out + "}";
}

std::string chatter_list(const Session& session) {
  std::string out = "[";
  bool first = true;
  for (const ChatterRecord& c : session.chatter()) {
    out += std::string(first ? "" : ",") + "{\"key\":" + json_string(key_name(c.evdev)) +
           ",\"gap_ms\":" + std::to_string(c.gap_ms) + ",\"t_ms\":" + std::to_string(c.t_ms) + "}";
    first = false;
  }
  return out + "]";
}

}  // namespace

std::string log_line(const Session& session, const platform::KeyEvent& event, SessionStep step) {
  const char* name = event_name(step);
  // An ignored event yields an empty string, which a caller must tell apart from a line of JSON.
  if (name == nullptr) return std::string();
  // The held count is the session's current one, so it includes the key of a press only once that
  // event has been fed.
  return "{\"t_ms\":" + std::to_string(session.relative(event.time)) + ",\"event\":\"" + name +
         "\",\"key\":" + json_string(key_name(event.evdev)) +
         ",\"code\":" + std::to_string(event.native) +
         ",\"held\":" + std::to_string(session.held().size()) + "}";
}

std::string reset_line(const Session& session) {
  // The time is a plain 0 because a reset moves the session's start to its own time; the held
  // count can still be above 0, as held keys survive it.
  return "{\"t_ms\":0,\"event\":\"reset\",\"held\":" + std::to_string(session.held().size()) + "}";
}

std::string report_json(const Session& session, const std::string& version, uint32_t end_time) {
  std::vector<int> tested, untested;
  for (size_t i = 0; i < session.picture().size(); ++i)
    (session.tested(i) ? tested : untested).push_back(session.picture()[i]);
  const std::vector<int> off_picture(session.off_picture().begin(), session.off_picture().end());
  // The array's order is the order in the report. Each value must already be valid JSON, since the
  // loop below adds quotes to the names only.
  const std::pair<const char*, std::string> members[] = {
      {"version", json_string(version)},
      {"keys", std::to_string(session.picture().size())},
      {"tested", name_list(tested)},
      {"untested", name_list(untested)},
      {"presses", presses_object(session)},
      {"max_held", std::to_string(session.max_held())},
      {"max_held_keys", name_list(session.max_held_keys())},
      {"chatter", chatter_list(session)},
      {"chatter_ms", std::to_string(session.chatter_ms())},
      {"off_picture", name_list(off_picture)},
      {"duration_ms", std::to_string(session.relative(end_time))},
  };
  std::string out = "{\n";
  // The opening brace and newline make two characters, so the size test is false for the first
  // member alone and only later ones get a comma before them.
  for (const auto& [name, value] : members)
    out += std::string(out.size() > 2 ? ",\n" : "") + "  \"" + name + "\": " + value;
  return out + "\n}\n";
}
