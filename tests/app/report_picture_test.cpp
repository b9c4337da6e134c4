// The session picture's title: it counts keys as the window's read-out does,
// so keys skipped and keys of no code stay out of the total.
#include "report_picture.h"

#include <gtest/gtest.h>

namespace {

using platform::KeyEventKind;

TEST(ReportPicture, TheTitleCountsOnlyTheKeysInTheTest) {
  Session s({30, 31, 0, 32}, 30, 0);  // a key of no code, then KEY_D skipped
  s.skip(3, true);
  s.feed({KeyEventKind::down, 30, 38, 10});
  s.feed({KeyEventKind::up, 30, 38, 20});
  EXPECT_EQ(report_title(s, "iso105", "2026-12-31 03:00"),
            "Tastomat session \u00b7 2026-12-31 03:00 \u00b7 layout iso105 \u00b7 tested 1/2 \u00b7 chatter 0");
}

}  // namespace
