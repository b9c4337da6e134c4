// The session model fed with crafted events and time stamps: fresh presses
// against auto-repeat, the chatter threshold, the most keys held at once,
// keys off the picture, times relative to the start and starting over.
#include "session.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::KeyEvent;
using platform::KeyEventKind;

constexpr int kA = 30, kS = 31, kD = 32, kF = 33, k102nd = 86;
const std::vector<int> kPicture = {kA, kS, kD, kF, 34, 35, 36, 37, 38, 39};

KeyEvent down(int code, uint32_t t) {
  return {KeyEventKind::down, code, static_cast<unsigned>(code) + 8, t};
}
KeyEvent up(int code, uint32_t t) {
  return {KeyEventKind::up, code, static_cast<unsigned>(code) + 8, t};
}
KeyEvent repeat(int code, uint32_t t) {
  return {KeyEventKind::repeat, code, static_cast<unsigned>(code) + 8, t};
}

TEST(Session, AutoRepeatIsNeitherAPressNorChatter) {
  Session s(kPicture, 30, 0);
  EXPECT_EQ(s.feed(down(kA, 100)), SessionStep::press);
  EXPECT_EQ(s.feed(repeat(kA, 600)), SessionStep::repeat);
  EXPECT_EQ(s.feed(repeat(kA, 633)), SessionStep::repeat);
  // A press of a key already held (detectable auto-repeat) is a repeat too.
  EXPECT_EQ(s.feed(down(kA, 666)), SessionStep::repeat);
  EXPECT_EQ(s.held().size(), 1u);
  EXPECT_EQ(s.feed(up(kA, 700)), SessionStep::release);
  EXPECT_EQ(s.presses().at(kA), 1u);
  EXPECT_TRUE(s.chatter().empty());
  EXPECT_TRUE(s.tested(0));
  EXPECT_EQ(s.tested_count(), 1u);
  EXPECT_TRUE(s.held().empty());
}

TEST(Session, APressSoonerThanTheThresholdAfterTheReleaseIsChatter) {
  struct Case {
    uint32_t gap;
    bool chatter;
  };
  for (const Case c : {Case{0, true}, Case{1, true}, Case{29, true}, Case{30, false},
                       Case{31, false}, Case{300, false}}) {
    SCOPED_TRACE(c.gap);
    Session s(kPicture, 30, 1000);
    s.feed(down(kS, 1100));
    s.feed(up(kS, 1150));
    EXPECT_EQ(s.feed(down(kS, 1150 + c.gap)), SessionStep::press);
    EXPECT_EQ(s.presses().at(kS), 2u);
    EXPECT_EQ(s.chattered(1), c.chatter);
    ASSERT_EQ(s.chatter().size(), c.chatter ? 1u : 0u);
    if (c.chatter) {
      EXPECT_EQ(s.chatter()[0].evdev, kS);
      EXPECT_EQ(s.chatter()[0].gap_ms, c.gap);
      EXPECT_EQ(s.chatter()[0].t_ms, 150 + static_cast<int64_t>(c.gap));
    }
    EXPECT_FALSE(s.chattered(0));
  }
}

// A device's microsecond stamps decide chatter below a millisecond; the
// window system's milliseconds (the same for both events here) cannot.
KeyEvent device_event(KeyEventKind kind, int code, int64_t t_us) {
  KeyEvent e{kind, code, 0x70000u + static_cast<unsigned>(code), 5000};
  e.time_us = t_us;
  e.source = platform::KeySource::device;
  return e;
}

TEST(Session, MicrosecondStampsDecideChatterToTheMicrosecond) {
  struct Case {
    int64_t gap_us;
    bool chatter;
  };
  for (const Case c : {Case{1, true}, Case{499, true}, Case{500, false}, Case{2500, false}}) {
    SCOPED_TRACE(c.gap_us);
    Session s(kPicture, 0.5, 5000);
    s.reset(5000, 7000000);
    s.feed(device_event(KeyEventKind::down, kD, 7001000));
    s.feed(device_event(KeyEventKind::up, kD, 7002000));
    EXPECT_EQ(s.feed(device_event(KeyEventKind::down, kD, 7002000 + c.gap_us)), SessionStep::press);
    EXPECT_EQ(s.chattered(2), c.chatter);
    ASSERT_EQ(s.chatter().size(), c.chatter ? 1u : 0u);
    if (c.chatter) {
      EXPECT_TRUE(s.chatter()[0].microseconds);
      EXPECT_EQ(s.chatter()[0].gap_us, c.gap_us);
      EXPECT_EQ(s.chatter()[0].t_us, 2000 + c.gap_us);
    }
    EXPECT_EQ(s.stamps_us().size(), 3u);
  }
  // A millisecond event after a microsecond one is judged on milliseconds.
  Session s(kPicture, 0.5, 5000);
  s.feed(device_event(KeyEventKind::down, kF, 10));
  s.feed(device_event(KeyEventKind::up, kF, 20));
  s.feed(down(kF, 5000));
  ASSERT_EQ(s.chatter().size(), 1u);
  EXPECT_FALSE(s.chatter()[0].microseconds);
  EXPECT_EQ(s.chatter()[0].gap_ms, 0u);
}

TEST(Session, ChatterNeedsAnEarlierReleaseOfTheSameKey) {
  Session s(kPicture, 30, 0);
  s.feed(down(kA, 10));
  s.feed(up(kA, 20));
  s.feed(down(kS, 25));  // another key right after A's release
  s.feed(up(kS, 26));
  EXPECT_TRUE(s.chatter().empty());
}

TEST(Session, MostHeldKeepsTheFirstLargestSetInPressOrder) {
  Session s(kPicture, 30, 0);
  const std::vector<int> eight = {kF, kA, kS, kD, 34, 35, 36, 37};
  uint32_t t = 0;
  for (const int code : eight) s.feed(down(code, t += 5));
  EXPECT_EQ(s.max_held(), 8u);
  for (const int code : {kA, kS, kD}) s.feed(up(code, t += 5));
  // Eight again, another set: the first one stays.
  for (const int code : {38, 39, k102nd}) s.feed(down(code, t += 5));
  EXPECT_EQ(s.held().size(), 8u);
  EXPECT_EQ(s.max_held_keys(), eight);
  s.feed(down(kA, t += 5));
  EXPECT_EQ(s.max_held(), 9u);
  EXPECT_EQ(s.max_held_keys(), (std::vector<int>{kF, 34, 35, 36, 37, 38, 39, k102nd, kA}));
}

TEST(Session, KeysOffThePictureAreCountedButTestNothing) {
  Session s(kPicture, 30, 0);
  s.feed(down(k102nd, 10));
  s.feed(repeat(k102nd, 500));
  s.feed(up(k102nd, 510));
  s.feed(repeat(183, 520));  // seen through a repeat only
  EXPECT_EQ(s.presses().at(k102nd), 1u);
  EXPECT_EQ(s.presses().count(183), 0u);
  EXPECT_EQ(s.off_picture(), (std::set<int>{k102nd, 183}));
  EXPECT_EQ(s.tested_count(), 0u);
}

// Skipped keys and keys of no code are counted out, pressed or not, and a
// skip outlives starting over until it is undone.
TEST(Session, SkippedKeysAndKeysOfNoCodeDoNotCount) {
  Session s({kA, 0, kS, kD}, 30, 0);
  EXPECT_EQ(s.counted_count(), 3u);
  s.skip(2, true);
  s.feed(down(kA, 10));
  s.feed(down(kS, 20));
  EXPECT_TRUE(s.tested(2));
  EXPECT_EQ(s.tested_count(), 1u);
  EXPECT_EQ(s.counted_count(), 2u);
  EXPECT_TRUE(s.off_picture().empty());
  s.reset(100);
  EXPECT_TRUE(s.skipped(2));
  EXPECT_EQ(s.counted_count(), 2u);
  s.skip(2, false);
  s.skip(9, true);  // no such key: nothing happens
  EXPECT_EQ(s.counted_count(), 3u);
  EXPECT_FALSE(s.counts(1));
}

// A key already down when the session began shows up as auto-repeat: it is
// held from then on, but neither pressed nor tested.
TEST(Session, ARepeatOfAKeyNotSeenDownHoldsItWithoutAPress) {
  Session s(kPicture, 30, 0);
  EXPECT_EQ(s.feed(repeat(kA, 10)), SessionStep::repeat);
  EXPECT_EQ(s.held(), std::vector<int>{kA});
  EXPECT_EQ(s.max_held(), 1u);
  EXPECT_TRUE(s.presses().empty());
  EXPECT_EQ(s.tested_count(), 0u);
  EXPECT_EQ(s.feed(up(kA, 20)), SessionStep::release);
  EXPECT_EQ(s.feed(down(kA, 25)), SessionStep::press);
  EXPECT_EQ(s.chatter().size(), 1u);
}

TEST(Session, AReleaseOfAKeyNeverSeenDownAndUnknownKeysAreIgnored) {
  Session s(kPicture, 30, 0);
  EXPECT_EQ(s.feed(up(kA, 10)), SessionStep::ignored);
  for (const KeyEvent& unknown : {down(0, 11), repeat(0, 12), up(0, 13)})
    EXPECT_EQ(s.feed(unknown), SessionStep::ignored);
  EXPECT_TRUE(s.off_picture().empty());
  s.feed(down(kA, 15));  // no chatter against the ignored release
  EXPECT_TRUE(s.chatter().empty());
  EXPECT_EQ(s.held().size(), 1u);
}

TEST(Session, TimesAreRelativeToTheStartAcrossTheClockWrap) {
  const Session s(kPicture, 30, 0xffffff00u);
  EXPECT_EQ(s.relative(0xffffff00u), 0);
  EXPECT_EQ(s.relative(0x100u), 0x200);
  EXPECT_EQ(s.relative(0xfffffe00u), -0x100);
  Session wrapped(kPicture, 30, 0xffffff00u);
  wrapped.feed(down(kA, 0xfffffff0u));
  wrapped.feed(up(kA, 0xfffffffau));
  wrapped.feed(down(kA, 0x4u));  // 10 ms later, across the wrap
  ASSERT_EQ(wrapped.chatter().size(), 1u);
  EXPECT_EQ(wrapped.chatter()[0].gap_ms, 10u);
  EXPECT_EQ(wrapped.chatter()[0].t_ms, 0x104);
}

TEST(Session, ResetStartsOverButKeepsHeldKeys) {
  Session s(kPicture, 30, 0);
  s.feed(down(kA, 10));
  s.feed(down(kS, 20));
  s.feed(down(kD, 30));
  s.feed(down(k102nd, 50));
  s.feed(up(k102nd, 60));
  s.feed(up(kD, 90));
  s.reset(100);
  EXPECT_EQ(s.tested_count(), 0u);
  EXPECT_TRUE(s.presses().empty());
  EXPECT_TRUE(s.off_picture().empty());
  EXPECT_EQ(s.held(), (std::vector<int>{kA, kS}));
  EXPECT_EQ(s.max_held(), 2u);
  EXPECT_EQ(s.relative(150), 50);
  s.feed(down(kD, 105));  // 15 ms after a release from before the reset
  EXPECT_TRUE(s.chatter().empty());
  EXPECT_EQ(s.feed(up(kA, 160)), SessionStep::release);
}

// What a key's tooltip shows: presses, chatter with the smallest gap (of any
// press after a release, chatter or not) and the longest finished hold.
TEST(Session, KeyStatsFollowPressesGapsAndHolds) {
  Session s(kPicture, 30, 0);
  EXPECT_EQ(s.stats(kA).presses, 0u);
  EXPECT_FALSE(s.stats(kA).has_gap);
  s.feed(down(kA, 100));
  s.feed(up(kA, 350));  // held 250 ms
  s.feed(down(kA, 362));
  s.feed(up(kA, 400));
  s.feed(down(kA, 480));
  s.feed(repeat(kA, 900));
  s.feed(up(kA, 1000));  // held 520 ms
  s.feed(down(kA, 1005));  // stays held: not yet a hold
  const KeyStats a = s.stats(kA);
  EXPECT_EQ(a.presses, 4u);
  EXPECT_EQ(a.chatter, 2u);  // 12 and 5 ms
  EXPECT_TRUE(a.has_gap);
  EXPECT_EQ(a.smallest_gap_us, 5000);
  EXPECT_EQ(a.longest_hold_us, 520000);
  EXPECT_EQ(s.stats(kS).presses, 0u);
}

// A new threshold applies to the presses so far: marks and the chatter list
// follow it both ways.
TEST(Session, AChangedThresholdReclassifiesEveryPress) {
  Session s(kPicture, 30, 0);
  s.feed(down(kS, 0));
  s.feed(up(kS, 10));
  s.feed(down(kS, 35));  // 25 ms
  s.feed(up(kS, 50));
  s.feed(down(kS, 110));  // 60 ms
  EXPECT_EQ(s.chatter().size(), 1u);
  EXPECT_TRUE(s.chattered(1));
  s.set_chatter_ms(10);
  EXPECT_TRUE(s.chatter().empty());
  EXPECT_FALSE(s.chattered(1));
  s.set_chatter_ms(100);
  ASSERT_EQ(s.chatter().size(), 2u);
  EXPECT_EQ(s.chatter()[1].gap_ms, 60u);
  EXPECT_TRUE(s.chattered(1));
  EXPECT_EQ(s.stats(kS).chatter, 2u);
  s.reset(200);
  EXPECT_TRUE(s.chatter().empty());
  EXPECT_FALSE(s.stats(kS).has_gap);
}

}  // namespace
