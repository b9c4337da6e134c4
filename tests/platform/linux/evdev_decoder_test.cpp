// The input event stream decoder: records cut anywhere between reads, scan
// codes, lost events, and records it must pass over.
#include "platform/linux/evdev_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace {

input_event record(uint16_t type, uint16_t code, int32_t value, int64_t sec = 5, int64_t usec = 250) {
  input_event e;
  std::memset(&e, 0, sizeof e);
  e.input_event_sec = sec;
  e.input_event_usec = usec;
  e.type = type;
  e.code = code;
  e.value = value;
  return e;
}

std::vector<unsigned char> bytes_of(const std::vector<input_event>& events) {
  std::vector<unsigned char> bytes(events.size() * sizeof(input_event));
  if (!events.empty()) std::memcpy(bytes.data(), events.data(), bytes.size());
  return bytes;
}

// What `decoder` makes of `events` read in one piece.
std::vector<platform::EvdevKeyChange> feed_whole(platform::EvdevDecoder* decoder,
                                                 const std::vector<input_event>& events) {
  std::vector<platform::EvdevKeyChange> changes;
  const std::vector<unsigned char> bytes = bytes_of(events);
  decoder->feed(bytes.data(), bytes.size(), &changes);
  return changes;
}

// A press of A (scan 0x70004) and its release 1.5 ms later, each in a frame.
const std::vector<input_event> kPressAndRelease = {
    record(EV_MSC, MSC_SCAN, 0x70004, 5, 250), record(EV_KEY, KEY_A, 1, 5, 250),
    record(EV_SYN, SYN_REPORT, 0, 5, 250),     record(EV_MSC, MSC_SCAN, 0x70004, 5, 1750),
    record(EV_KEY, KEY_A, 0, 5, 1750),         record(EV_SYN, SYN_REPORT, 0, 5, 1750),
};

void expect_press_and_release(const std::vector<platform::EvdevKeyChange>& changes) {
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].code, KEY_A);
  EXPECT_EQ(changes[0].value, 1);
  EXPECT_EQ(changes[0].scan, 0x70004u);
  EXPECT_EQ(changes[0].time_us, 5000250);
  EXPECT_EQ(changes[1].value, 0);
  EXPECT_EQ(changes[1].time_us, 5001750);
}

TEST(EvdevDecoder, RecordsCutAtAnyPointBetweenReads) {
  const std::vector<unsigned char> bytes = bytes_of(kPressAndRelease);
  for (size_t piece = 1; piece <= bytes.size(); ++piece) {
    SCOPED_TRACE(piece);
    platform::EvdevDecoder decoder;
    std::vector<platform::EvdevKeyChange> changes;
    for (size_t at = 0; at < bytes.size(); at += piece)
      decoder.feed(bytes.data() + at, std::min(piece, bytes.size() - at), &changes);
    expect_press_and_release(changes);
    EXPECT_FALSE(decoder.take_dropped());
  }
}

TEST(EvdevDecoder, PassesOverWhatIsNotAKeyChange) {
  const std::vector<input_event> events = {
      record(EV_REL, REL_X, 3),           record(EV_KEY, KEY_MAX + 1, 1),
      record(EV_KEY, 0xffff, 1),          record(EV_KEY, KEY_B, 3),
      record(EV_KEY, KEY_B, -1),          record(EV_LED, LED_CAPSL, 1),
      record(EV_MSC, MSC_SCAN, 0x70005),  record(EV_SYN, SYN_REPORT, 0),
      record(0x1f, 7, 1),                 record(EV_KEY, KEY_MAX, 2),  // scan taken by nothing
  };
  platform::EvdevDecoder decoder;
  const std::vector<platform::EvdevKeyChange> changes = feed_whole(&decoder, events);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].code, KEY_MAX);
  EXPECT_EQ(changes[0].value, 2);
  EXPECT_EQ(changes[0].scan, 0u);
}

TEST(EvdevDecoder, LostEventsDiscardTheRestOfTheirFrame) {
  const std::vector<input_event> events = {
      record(EV_KEY, KEY_C, 1), record(EV_SYN, SYN_DROPPED, 0), record(EV_KEY, KEY_D, 1),
      record(EV_SYN, SYN_REPORT, 0), record(EV_KEY, KEY_E, 1),
  };
  platform::EvdevDecoder decoder;
  const std::vector<platform::EvdevKeyChange> changes = feed_whole(&decoder, events);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].code, KEY_C);
  EXPECT_EQ(changes[1].code, KEY_E);
  EXPECT_TRUE(decoder.take_dropped());
  EXPECT_FALSE(decoder.take_dropped());
}

TEST(EvdevDecoder, TimeStampsHeldAtTheRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(platform::timestamp_us(1, 2), 1000002);
  EXPECT_EQ(platform::timestamp_us(-1, 0), -1000000);
  EXPECT_EQ(platform::timestamp_us(kMax, 0), kMax);
  EXPECT_EQ(platform::timestamp_us(kMin, 0), kMin);
  EXPECT_EQ(platform::timestamp_us(kMax / 1000000, kMax), kMax);
  EXPECT_EQ(platform::timestamp_us(-(kMax / 1000000), kMin), kMin);
}

}  // namespace
