// The record of held keys as pure logic: what counts with and without the
// focus, repeats, releases of keys never held, the leading source and the
// ups of keys the record forgets.
#include <gtest/gtest.h>

#include "platform/key_record.h"

#include <vector>

namespace {

using platform::KeyEvent;
using platform::KeyEventKind;
using platform::KeyRecord;
using platform::KeySource;

constexpr KeyEventKind kDown = KeyEventKind::down, kRepeat = KeyEventKind::repeat, kUp = KeyEventKind::up;

KeyEvent event(KeyEventKind kind, int evdev, uint32_t time, KeySource source = KeySource::core) {
  KeyEvent e{kind, evdev, static_cast<unsigned>(evdev) + 8u, time};
  e.source = source;
  return e;
}

// Each step: the event, whether a window of ours has the focus, and what the
// record makes of it (counted or not, and as which kind).
struct Step {
  KeyEventKind kind;
  int evdev;
  bool focused;
  bool counts;
  KeyEventKind counted_as;
};

void run(KeyRecord& record, const std::vector<Step>& steps) {
  uint32_t time = 100;
  for (const Step& step : steps) {
    KeyEvent e = event(step.kind, step.evdev, ++time);
    SCOPED_TRACE("step at time " + std::to_string(time));
    EXPECT_EQ(record.take(&e, step.focused), step.counts);
    if (step.counts) {
      EXPECT_EQ(e.kind, step.counted_as);
    }
  }
}

TEST(KeyRecord, DownsAndRepeatsCountOnlyWithTheFocusUpsOnlyForHeldKeys) {
  KeyRecord record;
  run(record, {
                  {kDown, 30, false, false, kDown},   // typed in another window
                  {kRepeat, 30, false, false, kDown},
                  {kUp, 30, false, false, kDown},     // never held here
                  {kUp, 30, true, false, kDown},
                  {kDown, 30, true, true, kDown},
                  {kDown, 30, true, true, kRepeat},   // a down of a held key
                  {kRepeat, 30, true, true, kRepeat},
                  {kUp, 30, false, true, kUp},        // held here: its up counts anywhere
                  {kUp, 30, true, false, kDown},
                  {kRepeat, 31, true, true, kRepeat}, // holds a key not seen down
                  {kUp, 31, true, true, kUp},
              });
  EXPECT_FALSE(record.any_held());
}

TEST(KeyRecord, HeldKeysAndTheirDownTimes) {
  KeyRecord record;
  KeyEvent a = event(kDown, 30, 500);
  ASSERT_TRUE(record.take(&a, true));
  KeyEvent again = event(kDown, 30, 530);
  ASSERT_TRUE(record.take(&again, true));
  EXPECT_TRUE(record.held(30));
  EXPECT_TRUE(record.any_held());
  EXPECT_EQ(record.down_time(30), 500u) << "held since the first down";
  EXPECT_FALSE(record.held(31));
  EXPECT_EQ(record.down_time(31), 0u);
}

TEST(KeyRecord, CodesOutsideTheKernelsRangeNeverCount) {
  KeyRecord record;
  for (int code : {-1, 0, KeyRecord::kCodeLimit, 0x7fffffff}) {
    KeyEvent e = event(kDown, code, 1);
    EXPECT_FALSE(record.take(&e, true)) << code;
    EXPECT_FALSE(record.held(code)) << code;
  }
  EXPECT_FALSE(record.any_held());
}

TEST(KeyRecord, ForgottenKeysComeUpInCodeOrderWithTheirNativeCodes) {
  KeyRecord record;
  for (int code : {57, 30, 42}) {
    KeyEvent e = event(kDown, code, 10);
    ASSERT_TRUE(record.take(&e, true));
  }
  const std::vector<KeyEvent> ups =
      record.release_where(99, [](const KeyEvent& down) { return down.evdev != 42; });
  ASSERT_EQ(ups.size(), 2u);
  EXPECT_EQ(ups[0].evdev, 30);
  EXPECT_EQ(ups[1].evdev, 57);
  for (const KeyEvent& up : ups) {
    EXPECT_EQ(up.kind, kUp);
    EXPECT_EQ(up.time, 99u);
    EXPECT_EQ(up.native, static_cast<unsigned>(up.evdev) + 8u);
  }
  EXPECT_TRUE(record.held(42));
  EXPECT_FALSE(record.held(30));
}

TEST(KeyRecord, OnlyTheLeadingSourceCountsOnceOneLeads) {
  KeyRecord record;
  KeyEvent core = event(kDown, 30, 10, KeySource::core);
  ASSERT_TRUE(record.take(&core, true));
  const std::vector<KeyEvent> ups = record.lead(KeySource::device, 20);
  ASSERT_EQ(ups.size(), 1u) << "keys of the other sources come up";
  EXPECT_EQ(ups[0].evdev, 30);
  KeyEvent raw = event(kDown, 31, 30, KeySource::raw);
  EXPECT_FALSE(record.take(&raw, true));
  KeyEvent device = event(kDown, 31, 30, KeySource::device);
  device.time_us = 30123;
  EXPECT_TRUE(record.take(&device, true));
  EXPECT_EQ(record.leader(), KeySource::device);
  EXPECT_TRUE(record.lead(std::nullopt, 40).empty()) << "the leader's own keys stay held";
  EXPECT_TRUE(record.held(31));
}

}  // namespace
