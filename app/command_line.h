// The tester's command line, read before FLTK sees it. Every option is in one
// table, from which both the parser and the --help text are made.
#ifndef TASTOMAT_COMMAND_LINE_H
#define TASTOMAT_COMMAND_LINE_H

#include "layout.h"

#include <cstddef>
#include <string>
#include <vector>

struct Options {
  bool help = false;
  bool version = false;
  bool session = false;     // show the session view
  bool expect_all = false;  // exit 1 unless every key of the picture was tested
  bool grab = false;        // take the keyboard while the window has the focus
  bool high_contrast = false;
  double chatter_ms = 30;   // to the microsecond
  std::string log_path;     // empty: no log; "-": standard output
  std::string report_path;  // empty: no report; "-": standard output
  std::string report_image_path;  // empty: no picture
  std::string device;       // empty: keys from the window system; else a node or "auto"
  std::string layout = "spec";     // a preset's name, "auto" or a layout file
  bool list_layouts = false;
  std::vector<std::string> skip;   // names of keys the board lacks
  bool live_labels = false;        // legends from the current keyboard layout
  std::string dump_layout;         // a preset or layout file to print; empty: none
  bool strict = false;             // a layout file's keys without a code are an error
};

// One row of the option table. `value` names the option's argument (null for
// a flag); `help` is its line in the usage text; `short_name` is a short
// form ("-h"), or null.
struct OptionRow {
  const char* name;
  const char* value;
  const char* help;
  const char* short_name = nullptr;
};

constexpr double kMinChatterMs = 0.1;
constexpr double kMaxChatterMs = 500;

extern const OptionRow kOptions[];
extern const size_t kOptionCount;

// Reads argv[1..argc-1]. Values follow their option after "=" ("--log=FILE"),
// as the next argument, or as the one after a "--" ("--log -- -x.jsonl"); a
// next argument that looks like an option ("--report --log") is refused as a
// value. Options given twice take the last value. Returns false with a
// one-line message naming the offending argument (cut to a readable length)
// in *error.
bool parse_command_line(int argc, const char* const* argv, Options* options, std::string* error);

// The codes of the --skip keys; false with a one-line message naming the bad
// word and the layout's keys when one is not a key of `layout`.
bool check_skipped_keys(const Options& options, const Layout& layout, std::vector<int>* codes, std::string* error);

// The --list-layouts text: one line per preset, its name and key count.
std::string layout_list();

// The --help text and the --version line, each ending in a newline.
std::string usage_text();
std::string version_text();

#endif
