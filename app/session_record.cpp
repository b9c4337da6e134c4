// JSON text of the session log and report, made with nlohmann::ordered_json,
// which keeps members in the order they are added.
#include "session_record.h"

#include "key_names.h"
#include "key_timing.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// One line, no spaces; bytes that are not UTF-8 become U+FFFD instead of
// making the library throw.
std::string compact(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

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

Json name_list(const std::vector<int>& codes) {
  Json names = Json::array();
  for (const int code : codes) names.push_back(key_name(code));
  return names;
}

// Picture keys in table order, then the keys off the picture by code.
std::vector<int> codes_in_report_order(const Session& session) {
  std::vector<int> codes = session.picture();
  // The session puts a code in this set only when the picture lacks it, so the appended part
  // repeats none of the picture's keys.
  codes.insert(codes.end(), session.off_picture().begin(), session.off_picture().end());
  return codes;
}

Json presses_object(const Session& session) {
  Json presses = Json::object();
  for (const int code : codes_in_report_order(session)) {
    const auto it = session.presses().find(code);
    if (it != session.presses().end()) presses[key_name(code)] = it->second;
  }
  return presses;
}

Json chatter_list(const Session& session) {
  Json list = Json::array();
  for (const ChatterRecord& c : session.chatter()) {
    if (c.microseconds)
      list.push_back({{"key", key_name(c.evdev)}, {"gap_us", c.gap_us}, {"t_us", c.t_us}});
    else
      list.push_back({{"key", key_name(c.evdev)}, {"gap_ms", c.gap_ms}, {"t_ms", c.t_ms}});
  }
  return list;
}

// A whole number of milliseconds is written as an integer.
Json milliseconds(double ms) {
  const double whole = static_cast<double>(static_cast<int64_t>(ms));
  return whole == ms ? Json(static_cast<int64_t>(ms)) : Json(ms);
}

Json devices_list(const std::vector<platform::KeyDevice>& devices) {
  Json list = Json::array();
  for (const platform::KeyDevice& device : devices)
    list.push_back({{"path", device.path}, {"name", device.name}});
  return list;
}

Json timing_object(const KeyboardTiming& timing) {
  if (!timing.known) return nullptr;
  Json histogram = Json::array();
  for (const TimingBin& bin : timing.histogram)
    histogram.push_back({{"offset_us", bin.offset_us}, {"count", bin.count}});
  return {{"interval_us", std::round(timing.interval_us * 10) / 10},
          {"rate_hz", rate_hz(timing)},
          {"jitter_us", std::round(timing.jitter_us * 10) / 10},
          {"samples", timing.samples},
          {"histogram_bin_us", timing.bin_us},
          {"histogram", histogram}};
}

Json report_object(const Session& session, const std::string& version, uint32_t end_time,
                   const std::vector<platform::KeyDevice>& devices) {
  std::vector<int> tested, untested, skipped;
  for (size_t i = 0; i < session.picture().size(); ++i) {
    const int code = session.picture()[i];
    if (session.counts(i)) (session.tested(i) ? tested : untested).push_back(code);
    if (code > 0 && session.skipped(i)) skipped.push_back(code);
  }
  const std::vector<int> off_picture(session.off_picture().begin(), session.off_picture().end());
  Json report = Json::object();
  report["version"] = version;
  report["layout"] = session.layout_name();
  report["keys"] = session.counted_count();
  report["tested"] = name_list(tested);
  report["untested"] = name_list(untested);
  report["skipped"] = name_list(skipped);
  report["presses"] = presses_object(session);
  report["max_held"] = session.max_held();
  report["max_held_keys"] = name_list(session.max_held_keys());
  report["chatter"] = chatter_list(session);
  report["chatter_ms"] = milliseconds(session.chatter_ms());
  report["off_picture"] = name_list(off_picture);
  report["duration_ms"] = session.relative(end_time);
  if (!devices.empty()) {
    report["devices"] = devices_list(devices);
    report["timing"] = timing_object(estimate_keyboard_timing(session.stamps_us()));
  }
  return report;
}

}  // namespace

std::string log_line(const Session& session, const platform::KeyEvent& event, SessionStep step) {
  const char* name = event_name(step);
  if (name == nullptr) return std::string();
  Json line = Json::object();
  if (event.time_us != 0)
    line["t_us"] = session.relative_us(event);
  else
    line["t_ms"] = session.relative(event.time);
  line.update(Json{{"event", name},
                  {"key", key_name(event.evdev)},
                  {"code", event.native},
                  {"held", session.held().size()}});
  return compact(line);
}

std::string device_line(const platform::KeyDevice& device) {
  return compact({{"t_ms", 0}, {"event", "device"}, {"path", device.path}, {"name", device.name}});
}

std::string reset_line(const Session& session) {
  return compact({{"t_ms", 0}, {"event", "reset"}, {"held", session.held().size()}});
}

// One member a line, each value compact.
std::string report_json(const Session& session, const std::string& version, uint32_t end_time,
                        const std::vector<platform::KeyDevice>& devices) {
  const Json report = report_object(session, version, end_time, devices);
  std::string out = "{\n";
  for (const auto& [name, value] : report.items())
    out += std::string(out.size() > 2 ? ",\n" : "") + "  " + compact(name) + ": " + compact(value);
  return out + "\n}\n";
}
