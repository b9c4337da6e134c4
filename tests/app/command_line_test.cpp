// The command line: every option's effect, the values each accepts, and the
// one-line message of every refusal.
#include "command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Holds the parser's verdict, the options it filled in and its message, so a test can check all
// three after a single call to parse().
struct Parsed {
  bool ok;
  Options options;
  std::string error;
};

// Takes the arguments by value so that the program name can go in front, as in a real argv:
// parse({"--log", "-"}) hands over a count of 3. The array has no null pointer after its last
// entry, so the count is the parser's sole bound.
Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "tastomat");
  Parsed p;
  p.ok = parse_command_line(static_cast<int>(args.size()), args.data(), &p.options, &p.error);
  return p;
}

TEST(CommandLine, NoArgumentsIsThePlainWindow) {
  const Parsed p = parse({});
  ASSERT_TRUE(p.ok);
  // The four flags share one expectation, so a failure here says that some flag was set without
  // saying which.
  EXPECT_FALSE(p.options.help || p.options.version || p.options.session || p.options.expect_all);
  EXPECT_EQ(p.options.chatter_ms, 30);
  EXPECT_TRUE(p.options.log_path.empty());
  EXPECT_TRUE(p.options.report_path.empty());
}

TEST(CommandLine, OptionsAndTheSessionTheyImply) {
  struct Case {
    std::vector<const char*> args;
    bool session, expect_all;
    double chatter_ms;
    std::string log, report;
  };
  // A chatter of 30 or an empty path is the default, so these rows also check that an option
  // leaves the others alone. The doubles are compared exactly: "0.1" has to parse to the same
  // double as the literal 0.1. Where an option is repeated the later value wins, as with 5 and
  // then 9.
  const Case cases[] = {
      {{"--session"}, true, false, 30, "", ""},
      {{"--chatter-ms", "0.5"}, true, false, 0.5, "", ""},
      {{"--chatter-ms", "0.1"}, true, false, 0.1, "", ""},
      {{"--chatter-ms", "2.125"}, true, false, 2.125, "", ""},
      {{"--chatter-ms", "1"}, true, false, 1, "", ""},
      {{"--chatter-ms=500"}, true, false, 500, "", ""},
      {{"--chatter-ms", "007"}, true, false, 7, "", ""},
      {{"--log", "-"}, true, false, 30, "-", ""},
      {{"--log=events.jsonl"}, true, false, 30, "events.jsonl", ""},
      {{"--report", "r.json"}, true, false, 30, "", "r.json"},
      {{"--report=--session"}, true, false, 30, "", "--session"},  // "=" takes any value
      {{"--expect-all"}, true, true, 30, "", ""},
      {{"--log", "-", "--report", "r.json"}, true, false, 30, "-", "r.json"},
      {{"--log=a", "--report=a", "--log=b"}, true, false, 30, "b", "a"},  // the last values differ
      {{"--chatter-ms", "5", "--chatter-ms", "9", "--log", "a", "--log", "b"},
       true,
       false,
       9,
       "b",
       ""},
  };
  for (const Case& c : cases) {
    // The trace carries just the first argument, so rows that begin with the same option share a
    // trace; the differing values in the failure tell them apart.
    SCOPED_TRACE(c.args[0]);
    const Parsed p = parse(c.args);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.session, c.session);
    EXPECT_EQ(p.options.expect_all, c.expect_all);
    EXPECT_EQ(p.options.chatter_ms, c.chatter_ms);
    EXPECT_EQ(p.options.log_path, c.log);
    EXPECT_EQ(p.options.report_path, c.report);
  }
  // These one-line checks read the options without looking at ok, so they pin the flag and not the
  // verdict.
  EXPECT_TRUE(parse({"--help"}).options.help);
  EXPECT_TRUE(parse({"-h"}).options.help);
  EXPECT_TRUE(parse({"--version"}).options.version);
  const Parsed grab = parse({"--grab"});
  EXPECT_TRUE(grab.options.grab);
  EXPECT_FALSE(grab.options.session) << "the plain window can grab too";
  EXPECT_FALSE(parse({}).options.grab);
  EXPECT_TRUE(parse({"-V"}).options.version);
  // An image path turns the session on, as the other report options do, while --grab above and
  // --high-contrast below must leave it off.
  const Parsed image = parse({"--report-image", "s.png"});
  EXPECT_TRUE(image.options.session);
  EXPECT_EQ(image.options.report_image_path, "s.png");
  const Parsed contrast = parse({"--high-contrast"});
  EXPECT_TRUE(contrast.options.high_contrast);
  EXPECT_FALSE(contrast.options.session);
}

// --layout and --dump-layout take a preset or anything that looks like a
// path; --dump-layout not auto, which needs the display.
TEST(CommandLine, LayoutsArePresetsOrFiles) {
  // The path has both a '/' and a '.', so it is taken as a file name. The test expects the text
  // back unchanged and does not need the file to exist.
  const Parsed file = parse({"--layout", "boards/my.json", "--strict", "--dump-layout", "iso105"});
  ASSERT_TRUE(file.ok) << file.error;
  EXPECT_EQ(file.options.layout, "boards/my.json");
  EXPECT_TRUE(file.options.strict);
  EXPECT_EQ(file.options.dump_layout, "iso105");
  EXPECT_FALSE(parse({}).options.strict);
  EXPECT_EQ(parse({"--dump-layout=board.json"}).options.dump_layout, "board.json");
  // "board" has neither '/' nor '.', so it is read as a preset name, and no preset has that name.
  const Parsed word = parse({"--layout", "board"});
  EXPECT_FALSE(word.ok);
  // The first 38 characters end inside the word that opens the list of valid names, and the next
  // check looks for the text after that list. The presets in between are not pinned, so adding one
  // does not break this test.
  EXPECT_EQ(word.error.substr(0, 38), "tastomat: unknown layout 'board' (vali");
  EXPECT_NE(word.error.find(", or a layout file: a path with '/' or '.')"), std::string::npos) << word.error;
  EXPECT_FALSE(parse({"--dump-layout", "auto"}).ok);
}

TEST(CommandLine, RefusalsNameTheArgumentOnOneLine) {
  struct Case {
    std::vector<const char*> args;
    std::string error;
  };
  // The --chatter-ms rows show two stages. Text that is not a plain decimal number is a bad value:
  // 1.0005 has four decimals and is refused, while 2.125 with three is accepted above. A
  // well-formed number outside 0.1 to 500 gets the range message instead, even one of twenty
  // digits that no 64-bit integer holds, and is echoed as typed. "-5" counts as a bad number, not
  // as an option-like value.
  const Case cases[] = {
      {{"--bogus"}, "tastomat: unknown option '--bogus'"},
      {{"-session"}, "tastomat: unknown option '-session'"},
      {{"--bogus=1"}, "tastomat: unknown option '--bogus'"},
      {{"file.txt"}, "tastomat: unexpected argument 'file.txt'"},
      {{"--session", "x"}, "tastomat: unexpected argument 'x'"},
      {{"--help=yes"}, "tastomat: option '--help' takes no value"},
      {{"--log"}, "tastomat: option '--log' needs a value (FILE)"},
      {{"--chatter-ms"}, "tastomat: option '--chatter-ms' needs a value (N)"},
      {{"--log="}, "tastomat: bad value '' for option '--log'"},
      {{"--report", ""}, "tastomat: bad value '' for option '--report'"},
      {{"--chatter-ms", "0"}, "tastomat: --chatter-ms: 0 is not in 0.1 to 500"},
      {{"--chatter-ms", "0.09"}, "tastomat: --chatter-ms: 0.09 is not in 0.1 to 500"},
      {{"--chatter-ms", "1.0005"}, "tastomat: bad value '1.0005' for option '--chatter-ms'"},
      {{"--chatter-ms", "1."}, "tastomat: bad value '1.' for option '--chatter-ms'"},
      {{"--chatter-ms", ".5"}, "tastomat: bad value '.5' for option '--chatter-ms'"},
      {{"--chatter-ms", "1e2"}, "tastomat: bad value '1e2' for option '--chatter-ms'"},
      {{"--chatter-ms", "nan"}, "tastomat: bad value 'nan' for option '--chatter-ms'"},
      {{"--device="}, "tastomat: bad value '' for option '--device'"},
      {{"--chatter-ms", "501"}, "tastomat: --chatter-ms: 501 is not in 0.1 to 500"},
      {{"--chatter-ms=600"}, "tastomat: --chatter-ms: 600 is not in 0.1 to 500"},
      {{"--chatter-ms", "-5"}, "tastomat: bad value '-5' for option '--chatter-ms'"},
      {{"--chatter-ms", "+5"}, "tastomat: bad value '+5' for option '--chatter-ms'"},
      {{"--chatter-ms", "30ms"}, "tastomat: bad value '30ms' for option '--chatter-ms'"},
      {{"--chatter-ms", " 30"}, "tastomat: bad value ' 30' for option '--chatter-ms'"},
      {{"--log", "s.json", "--report", "s.json"},
       "tastomat: options '--log' and '--report' name the same file 's.json'"},
      {{"--chatter-ms", "99999999999999999999"},
       "tastomat: --chatter-ms: 99999999999999999999 is not in 0.1 to 500"},
      {{"--log", "-", "--report", "-"},
       "tastomat: options '--log -' and '--report -' cannot share standard output"},
      {{"-x"}, "tastomat: unknown option '-x'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Parsed p = parse(c.args);
    EXPECT_FALSE(p.ok);
    // The whole message is compared, so any change of wording in the parser has to be made in this
    // table too.
    EXPECT_EQ(p.error, c.error);
  }
}

// A value taken from the next argument must not look like an option: the
// user forgot the value before it. "=" and "--" say it is meant.
TEST(CommandLine, AValueThatLooksLikeAnOptionNeedsEqualsOrDoubleDash) {
  // In each row the option stands at index 0 and the option-like value at index 1; the expected
  // message below is built from those two places. The trailing --version in the first row must not
  // change the outcome.
  const std::vector<std::vector<const char*>> refused = {
      {"--report", "--log", "--version"}, {"--log", "-x.jsonl"}, {"--chatter-ms", "--session"}};
  for (const std::vector<const char*>& args : refused) {
    SCOPED_TRACE(args[1]);
    const Parsed p = parse(args);
    EXPECT_FALSE(p.ok);
    // The placeholder is N for --chatter-ms and FILE for the others. Wrapping one side in
    // std::string makes the comparison look at the characters; two const char* operands would
    // compare addresses.
    EXPECT_EQ(p.error, std::string("tastomat: option '") + args[0] + "' needs a value (" +
                           (args[0] == std::string("--chatter-ms") ? "N" : "FILE") + "), not the option-like '" +
                           args[1] + "' (write '" + args[0] + "=VALUE' or '" + args[0] + " -- VALUE' to mean it)");
  }
  // The first --log is bound to --report by the "=", so the second is the real option, and the
  // "--" after it marks the next argument as its value.
  const Parsed equals = parse({"--report=--log", "--log", "--", "-x.jsonl"});
  ASSERT_TRUE(equals.ok) << equals.error;
  EXPECT_EQ(equals.options.report_path, "--log");
  EXPECT_EQ(equals.options.log_path, "-x.jsonl");
  // A lone "-" is not option-like: it names standard output and needs neither "=" nor "--".
  const Parsed dash = parse({"--log", "-", "--report", "r.json"});
  ASSERT_TRUE(dash.ok) << dash.error;
  EXPECT_EQ(dash.options.log_path, "-");
}

// Arguments are echoed cut to 60 bytes, whole UTF-8 characters, without
// control characters.
TEST(CommandLine, EchoedArgumentsAreCutAndCleaned) {
  const std::string huge(120 * 1024, 'x');
  const std::string option = "--" + huge;
  // The two-byte character fills bytes 60 and 61. A cut at 60 would split it, so the whole
  // character goes and 59 bytes remain before the dots.
  const std::string stray = std::string(59, 'a') + "\xC3\xA9tail";  // e-acute across the cut
  const std::string value = "a\x1b[2Jb";
  const Parsed unknown = parse({option.c_str()});
  // The two dashes count towards the limit: 2 + 58 = 60 bytes, then "...".
  EXPECT_EQ(unknown.error, "tastomat: unknown option '--" + std::string(58, 'x') + "...'");
  const Parsed unexpected = parse({stray.c_str()});
  EXPECT_EQ(unexpected.error, "tastomat: unexpected argument '" + std::string(59, 'a') + "...'");
  const Parsed bad = parse({"--chatter-ms", value.c_str()});
  // The escape byte 0x1B comes out as '?' while the printable rest stays, so an echoed argument
  // cannot send a control sequence to the terminal. At six bytes the value is too short to be cut.
  EXPECT_EQ(bad.error, "tastomat: bad value 'a?[2Jb' for option '--chatter-ms'");
}

TEST(CommandLine, UsageListsEveryOptionOfTheTable) {
  const std::string usage = usage_text();
  for (size_t i = 0; i < kOptionCount; ++i) {
    const OptionRow& row = kOptions[i];
    // The head is a complete usage line, with a newline at both ends. A row with short name -a,
    // name --all and value N would need the line "  -a, --all N", so a description on that same
    // line would make the search fail.
    const std::string head = std::string("\n  ") + (row.short_name ? std::string(row.short_name) + ", " : "") +
                             row.name + (row.value ? std::string(" ") + row.value : "") + "\n";
    EXPECT_NE(usage.find(head), std::string::npos) << row.name;
  }
  size_t start = 0;
  while (start < usage.size()) {
    const size_t end = usage.find('\n', start);
    // This has to stop the test: with no newline found, end is npos, end + 1 wraps to 0 and the
    // loop would start again from the top for ever.
    ASSERT_NE(end, std::string::npos) << "the text ends in a newline";
    // Lengths are counted in bytes without the newline, which keeps the text within an 80-column
    // terminal.
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

// The manual page's OPTIONS section lists the option table's rows, in order:
// ".B \-\-name" for a flag, ".BI \-\-name " VALUE"" for an option with a
// value, each after a ".TP".
TEST(CommandLine, TheManualPageListsTheSameOptions) {
  std::ifstream page(std::string(SOURCE_DIR) + "/app/data/tastomat.1.in");
  ASSERT_TRUE(page) << "no manual page";
  // Drops the backslash of every "\-", so "\-\-log" becomes "--log". Each pass shortens the text
  // by one character, which ends the loop.
  auto unescape = [](std::string text) {
    for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
    return text;
  };
  std::vector<std::pair<std::string, std::string>> listed;
  // after_tp tells whether the previous line was ".TP". It is updated at the end of the loop body,
  // so a ".B" or ".BI" line further down in an entry's description is not taken for an option.
  bool in_options = false, after_tp = false;
  for (std::string line; std::getline(page, line);) {
    // Any section heading sets the flag afresh, so the next ".SH" after OPTIONS closes the
    // section.
    if (line.compare(0, 4, ".SH ") == 0) in_options = line == ".SH OPTIONS";
    if (!in_options) continue;
    if (after_tp && line.compare(0, 3, ".B ") == 0) {
      listed.emplace_back(unescape(line.substr(3)), "");
    } else if (after_tp && line.compare(0, 4, ".BI ") == 0) {
      const size_t quote = line.find(" \"");
      ASSERT_NE(quote, std::string::npos) << line;
      // For the line .BI \-\-log " FILE" the space before the quote is at 11 and the length is 19.
      // The name is the 7 characters from 4, and the value starts at 14, past space, quote and
      // space, with 19 - 11 - 4 = 4 characters, which leaves out the closing quote.
      listed.emplace_back(unescape(line.substr(4, quote - 4)),
                          line.substr(quote + 3, line.size() - quote - 4));
    }
    after_tp = line == ".TP";
  }
  std::vector<std::pair<std::string, std::string>> table;
  for (size_t i = 0; i < kOptionCount; ++i)
    table.emplace_back(kOptions[i].name, kOptions[i].value ? kOptions[i].value : "");
  // Comparing the vectors checks names, values, order and count at once. A null value in the table
  // becomes an empty string above, to match what a ".B" line yields.
  EXPECT_EQ(listed, table);
}

}  // namespace
