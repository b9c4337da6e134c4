// The tests' table of physical keys: one row per key with distinct FLTK codes and
// distinct evdev codes, and the lookup over it.
#include <gtest/gtest.h>

#include "support/physical_keys.h"

#include <set>

namespace {

using test_keys::evdev_code;
using test_keys::kPhysicalKeys;

TEST(PhysicalKeys, EveryCodeNamesOneKeyAndEveryKeyOneCode) {
  std::set<int> fltk_codes, evdev_codes;
  int previous_evdev = 0;
  for (const test_keys::PhysicalKey& key : kPhysicalKeys) {
    EXPECT_TRUE(fltk_codes.insert(key.fltk_code).second) << "FLTK code twice: " << key.fltk_code;
    EXPECT_TRUE(evdev_codes.insert(key.evdev).second) << "evdev code twice: " << key.evdev;
    EXPECT_GT(key.evdev, previous_evdev) << "rows out of evdev order";
    previous_evdev = key.evdev;
    EXPECT_EQ(evdev_code(key.fltk_code), key.evdev) << key.fltk_code;
  }
  // 104 keys of the keyboard plus the Help key and the keypad '='.
  EXPECT_EQ(fltk_codes.size(), 106u);
}

TEST(PhysicalKeys, KeysThatLayoutsMoveKeepTheirPlace) {
  const struct {
    int fltk_code;
    int evdev;
  } cases[] = {
      {'A', 30},         {'Z', 44},          {FL_Meta_L, 125}, {FL_Meta_R, 126},
      {FL_KP + '.', 83}, {FL_KP_Enter, 96},  {FL_Enter, 28},   {FL_Help, 138},
      {FL_Alt_R, 100},   {FL_Scroll_Lock, 70},
  };
  for (const auto& c : cases) EXPECT_EQ(evdev_code(c.fltk_code), c.evdev) << c.fltk_code;
}

TEST(PhysicalKeys, CodesOfNoKeyGiveZero) {
  const int codes[] = {-1, 0, 'a', FL_Button + 1, FL_F + 13, 0x10000, 0x7fffffff};
  for (int code : codes) EXPECT_EQ(evdev_code(code), 0) << code;
}

}  // namespace
