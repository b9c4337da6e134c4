// The written record of a session: key names, the log line, the report of a
// small crafted session and the escaping of its text.
#include "key_map.h"
#include "support/picture_keys.h"
#include "key_names.h"
#include "support/physical_keys.h"
#include "session_record.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::KeyEvent;
using platform::KeyEventKind;

// Pins the texts a session leaves behind: key names, escaped strings, log lines and the final
// report. The name tests compare fixed codes, then sweep whole ranges for gaps and duplicates. The
// record tests feed crafted events to a session and compare the complete output, so field order,
// spacing and line breaks are all part of what is checked.
TEST(KeyNames, CodesHaveTheirInputEventNames) {
  struct Case {
    int code;
    const char* name;
  };
  const Case cases[] = {
      {1, "KEY_ESC"},        {30, "KEY_A"},        {42, "KEY_LEFTSHIFT"}, {83, "KEY_KPDOT"},
      {86, "KEY_102ND"},     {89, "KEY_RO"},       {96, "KEY_KPENTER"},   {99, "KEY_SYSRQ"},
      {100, "KEY_RIGHTALT"}, {113, "KEY_MUTE"},    {117, "KEY_KPEQUAL"},  {124, "KEY_YEN"},
      {125, "KEY_LEFTMETA"}, {127, "KEY_COMPOSE"}, {138, "KEY_HELP"},     {164, "KEY_PLAYPAUSE"},
      {183, "KEY_F13"},      {194, "KEY_F24"},     {247, "KEY_RFKILL"},   {248, "KEY_MICMUTE"},
  };
  for (const Case& c : cases) EXPECT_EQ(key_name(c.code), c.name) << c.code;
  // Codes without a name give null from the table lookup, while key_name always returns text, for
  // example "KEY_CODE_84". Negative codes must be handled too.
  for (const int unnamed : {0, 84, 195, 199, 249, -1}) {
    EXPECT_EQ(evdev_key_name(unnamed), nullptr) << unnamed;
    EXPECT_EQ(key_name(unnamed), "KEY_CODE_" + std::to_string(unnamed));
  }
}

// Every code an X server can report has a name, and no two codes share one.
TEST(KeyNames, EveryXKeycodeHasAUniqueName) {
  std::set<std::string> names;
  int named = 0;
  // X keycodes end at 255 and lie 8 above the input event codes, hence the limit of 247.
  for (int code = 1; code <= 247; ++code) {
    const char* name = evdev_key_name(code);
    if (name == nullptr) continue;
    ++named;
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(std::string(name).compare(0, 4, "KEY_"), 0) << name;
  }
  // Six codes in the range have no name, 84, 195 and 199 among them. Naming one more code means
  // changing this count.
  EXPECT_EQ(named, 247 - 6);
}

// The picture's keys are 106 distinct physical keys, each with a name.
TEST(KeyNames, EveryKeyOfThePictureHasItsOwnName) {
  std::set<std::string> names;
  for (const PictureKey& key : picture_keys()) {
    const char* name = evdev_key_name(key.evdev);
    ASSERT_NE(name, nullptr) << key.label;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  EXPECT_EQ(names.size(), kSpecKeyCount);
  for (const char* expected : {"KEY_ESC", "KEY_SYSRQ", "KEY_KPDOT", "KEY_KPENTER", "KEY_KPEQUAL",
                               "KEY_HELP", "KEY_LEFTMETA", "KEY_RIGHTMETA", "KEY_COMPOSE",
                               "KEY_RIGHTALT", "KEY_GRAVE", "KEY_BACKSLASH"})
    EXPECT_EQ(names.count(expected), 1u) << expected;
}

// Text in the report is escaped, and bytes that are not UTF-8 are replaced
// instead of failing the write.
TEST(SessionRecord, ReportTextIsEscapedJson) {
  const Session s({}, 30, 0);
  const std::string report = report_json(s, std::string("a\"b\\c\n\x01\xff", 8), 0);
  EXPECT_EQ(report.substr(0, report.find("\n  \"layout\"")),
            "{\n  \"version\": \"a\\\"b\\\\c\\n\\u0001\xef\xbf\xbd\",");
}

TEST(SessionRecord, LogLinesGiveRelativeTimePlatformCodeAndHeldCount) {
  // The picture has keys 30 and 31, the chatter threshold is 30 ms and the start is tick 10000, so
  // an event at 10500 is logged at 500.
  Session s({30, 31}, 30, 10000);
  const KeyEvent shift{KeyEventKind::down, 42, 50, 10500};
  const KeyEvent a{KeyEventKind::down, 30, 38, 11234};
  // The event is fed before the line is made, so the held count already includes it. The code
  // shown is the platform's 50, not the input event code 42 that gives the name.
  EXPECT_EQ(log_line(s, shift, s.feed(shift)),
            R"({"t_ms":500,"event":"down","key":"KEY_LEFTSHIFT","code":50,"held":1})");
  EXPECT_EQ(log_line(s, a, s.feed(a)),
            R"({"t_ms":1234,"event":"down","key":"KEY_A","code":38,"held":2})");
  const KeyEvent again{KeyEventKind::repeat, 30, 38, 11734};
  EXPECT_EQ(log_line(s, again, s.feed(again)),
            R"({"t_ms":1734,"event":"repeat","key":"KEY_A","code":38,"held":2})");
  const KeyEvent extended{KeyEventKind::up, 100, 0xE038, 11800};
  const KeyEvent a_up{KeyEventKind::up, 30, 38, 11801};
  // An ignored event gives an empty line, and the held count stays as it was.
  EXPECT_EQ(log_line(s, extended, s.feed(extended)), "");  // never seen down
  EXPECT_EQ(log_line(s, a_up, s.feed(a_up)),
            R"({"t_ms":1801,"event":"up","key":"KEY_A","code":38,"held":1})");
  // Moves the start to 12000, so the reset line reads 0. The left Shift from the first event was
  // never released and is still held.
  s.reset(12000);
  EXPECT_EQ(reset_line(s), R"({"t_ms":0,"event":"reset","held":1})");
}

// A layout of four keys, one of no code and one skipped: three count, and the
// skipped one is reported apart though it was pressed.
TEST(SessionRecord, ReportOfASmallSession) {
  Session s({30, 0, 31, 32, 33}, 25, 1000);
  s.layout_name("layouts/four.json");
  s.skip(4, true);
  const KeyEvent events[] = {
      {KeyEventKind::down, 31, 39, 1100},   {KeyEventKind::down, 86, 94, 1110},
      {KeyEventKind::up, 31, 39, 1200},     {KeyEventKind::down, 31, 39, 1210},
      {KeyEventKind::repeat, 31, 39, 1700}, {KeyEventKind::up, 31, 39, 1800},
      {KeyEventKind::up, 86, 94, 1900},     {KeyEventKind::down, 30, 38, 2000},
      {KeyEventKind::up, 30, 38, 2100},     {KeyEventKind::down, 33, 41, 2200},
      {KeyEventKind::up, 33, 41, 2300},
  };
  for (const KeyEvent& e : events) s.feed(e);
  EXPECT_EQ(s.tested_count(), 2u);
  EXPECT_EQ(report_json(s, "1.2.3", 4000),
            "{\n"
            "  \"version\": \"1.2.3\",\n"
            "  \"layout\": \"layouts/four.json\",\n"
            "  \"keys\": 3,\n"
            "  \"tested\": [\"KEY_A\",\"KEY_S\"],\n"
            "  \"untested\": [\"KEY_D\"],\n"
            "  \"skipped\": [\"KEY_F\"],\n"
            "  \"presses\": {\"KEY_A\":1,\"KEY_S\":2,\"KEY_F\":1,\"KEY_102ND\":1},\n"
            "  \"max_held\": 2,\n"
            "  \"max_held_keys\": [\"KEY_S\",\"KEY_102ND\"],\n"
            "  \"chatter\": [{\"key\":\"KEY_S\",\"gap_ms\":10,\"t_ms\":210}],\n"
            "  \"chatter_ms\": 25,\n"
            "  \"off_picture\": [\"KEY_102ND\"],\n"
            "  \"duration_ms\": 3000\n"
            "}\n");
}

// With an input device: microsecond times in the log, chatter in
// microseconds, the device and the keyboard's timing in the report, and a
// threshold with decimals.
TEST(SessionRecord, DeviceStampsInTheLogAndTheReport) {
  Session s({30, 31}, 0.5, 100);
  s.reset(100, 9000000);
  const auto event = [](KeyEventKind kind, int code, int64_t t_us) {
    KeyEvent e{kind, code, 0x70004, 100};
    e.time_us = t_us;
    e.source = platform::KeySource::device;
    return e;
  };
  const KeyEvent a = event(KeyEventKind::down, 30, 9001250);
  EXPECT_EQ(log_line(s, a, s.feed(a)),
            R"({"t_us":1250,"event":"down","key":"KEY_A","code":458756,"held":1})");
  // Forty presses and releases on a 1000 Hz grid; one release bounces.
  int64_t t = 9002000;
  for (int i = 0; i < 40; ++i) {
    s.feed(event(i % 2 ? KeyEventKind::down : KeyEventKind::up, 30, t));
    t += 1000 * (3 + i % 7);
  }
  s.feed(event(KeyEventKind::up, 30, t));
  s.feed(event(KeyEventKind::down, 30, t + 300));
  EXPECT_EQ(device_line({"/dev/input/event3", "Some \"Board\""}),
            R"({"t_ms":0,"event":"device","path":"/dev/input/event3","name":"Some \"Board\""})");
  const std::string report = report_json(s, "1", 200, {{"/dev/input/event3", "Board"}});
  EXPECT_NE(report.find(R"("chatter": [{"key":"KEY_A","gap_us":300,"t_us":)"), std::string::npos) << report;
  EXPECT_NE(report.find("\"chatter_ms\": 0.5,\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\"devices\": [{\"path\":\"/dev/input/event3\",\"name\":\"Board\"}],\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("\"timing\": {\"interval_us\":1000.0,\"rate_hz\":1000,\"jitter_us\":0.0,"),
            std::string::npos)
      << report;
  // Without devices neither member is there.
  EXPECT_EQ(report_json(s, "1", 200).find("\"devices\""), std::string::npos);
}

}  // namespace
