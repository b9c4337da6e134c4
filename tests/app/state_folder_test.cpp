// The state folder a session keeps its report in, from the environment, and
// the names of the kept reports.
#include "state_folder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>

namespace {

// Checks state_folder against a table of environments and kept_report_name against one fixed time.
// Each folder case replaces this map, and lookup, passed to state_folder as its callback, answers
// from it.
std::map<std::string, std::string> environment;

// Null means unset, distinct from a variable set to empty text. The pointer lasts only until the
// map is next assigned.
const char* lookup(const char* name) {
  const auto it = environment.find(name);
  return it == environment.end() ? nullptr : it->second.c_str();
}

TEST(StateFolder, FromTheEnvironmentOnEachSystem) {
  struct Case {
    std::map<std::string, std::string> env;
    bool windows;
    std::string folder;
  };
  const Case cases[] = {
      {{{"XDG_STATE_HOME", "/s"}, {"HOME", "/home/u"}}, false, "/s/tastomat"},
      {{{"HOME", "/home/u"}}, false, "/home/u/.local/state/tastomat"},
      {{{"XDG_STATE_HOME", ""}, {"HOME", "/home/u"}}, false, "/home/u/.local/state/tastomat"},
      // A relative XDG_STATE_HOME is not used.
      {{{"XDG_STATE_HOME", "state"}, {"HOME", "/home/u"}}, false, "/home/u/.local/state/tastomat"},
      {{{"HOME", "relative"}}, false, ""},
      {{}, false, ""},
      {{{"LOCALAPPDATA", "C:\\Users\\u\\AppData\\Local"}, {"XDG_STATE_HOME", "/s"}},
       true,
       "C:\\Users\\u\\AppData\\Local\\Tastomat"},
      {{{"XDG_STATE_HOME", "/s"}}, true, ""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    // Replaces the whole map, so no variable carries over from the previous case.
    environment = c.env;
    EXPECT_EQ(state_folder(c.windows, lookup), c.folder);
  }
}

TEST(StateFolder, KeptReportsAreNamedByDateAndTime) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  // Months count from 0, so 11 gives the "12" in the name.
  when.tm_mon = 11;
  when.tm_mday = 30;
  // Single digits show the zero padding: 9, 5 and 7 become 090507.
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  EXPECT_EQ(kept_report_name(when, 1), "session-2026-12-30-090507.json");
  // Number 1 adds no suffix; 2 adds "-2".
  EXPECT_EQ(kept_report_name(when, 2), "session-2026-12-30-090507-2.json");
}

}  // namespace
