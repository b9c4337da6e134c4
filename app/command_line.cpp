// Parsing the command line from the option table, and the texts it prints.
#include "command_line.h"
#include "tastomat_version.h"

#include "key_names.h"
#include "layout.h"
#include "layout_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Turns argv into an Options record and makes the help, version and layout-list texts.
// parse_command_line looks each argument up in this table, finds its value and hands the long name
// to apply, which stores the effect; a check across options follows once the last argument is
// read. Failures come back as false with a one-line text in *error, and Options may then be partly
// filled. The --skip words are only split while parsing: check_skipped_keys tests them later,
// because that needs the layout. A new row here also needs a branch in apply, which tells options
// apart by name.
const OptionRow kOptions[] = {
    {"--help", nullptr, "show this help and exit", "-h"},
    {"--version", nullptr, "show the version and exit", "-V"},
    {"--session", nullptr,
     "test session: tested keys keep a mark (red for chatter), the read-outs show the keys tested "
     "and the most keys held at once; a click on the read-outs starts over"},
    {"--chatter-ms", "N",
     "a press less than N ms after the same key's release is chatter (0.1 to 500, default 30; "
     "decimals to the microsecond, as input devices read with --device measure); "
     "implies --session"},
    {"--log", "FILE",
     "write one JSON object per key event and line to FILE (- for standard output); implies "
     "--session"},
    {"--report", "FILE",
     "write the session report as JSON to FILE when the window closes or the program is "
     "interrupted, and about once a second while the session changes (- for standard "
     "output, at the end only); any other FILE must not be the log's; implies --session"},
    {"--expect-all", nullptr,
     "exit with status 1 unless every key of the picture was tested; implies --session"},
    {"--device", "PATH",
     "Linux: read the keys from the input event node PATH (/dev/input/eventN; auto: every "
     "keyboard there) with the kernel's microsecond time stamps, while the window has the "
     "focus; needs read access to the node (the 'input' group or a udev rule)"},
    {"--grab", nullptr,
     "while the window has the focus, take the whole keyboard, so that desktop shortcuts (Print "
     "Screen, Super, Alt+Tab) do not act on the keys under test; clicking another window or "
     "closing this one lets go"},
    {"--layout", "NAME",
     "the keyboard on the picture: a preset (see --list-layouts; default spec), auto for the "
     "keyboard model the desktop uses, or a layout file (a path with '/' or '.': the own format "
     "or keyboard-layout-editor raw data)"},
    {"--dump-layout", "NAME",
     "print a preset, or a layout file, in the layout file format (a starting point for one's "
     "own board) and exit"},
    {"--strict", nullptr,
     "a key of a layout file that maps to no key code is an error (exit status 2) instead of a "
     "hatched key"},
    {"--list-layouts", nullptr, "list the layouts with their key counts and exit"},
    {"--skip", "KEY,...",
     "keys the board lacks (KEY_102ND,KEY_F13): drawn hatched, counted out of the session; in a "
     "session a right-click on a key does the same and undoes it"},
    {"--labels", "SOURCE",
     "layout (default): the layout's legends; live: the character each key gives in the current "
     "keyboard layout, following its changes"},
    {"--report-image", "FILE.png",
     "write a picture of the session (the keys with their marks, shaded by how often each was "
     "pressed) as PNG to FILE.png when the session ends; implies --session"},
    {"--high-contrast", nullptr,
     "held keys and lit indicators stand out from idle ones at 3:1 or more, and every legend "
     "from its key at 4.5:1 or more (always so in a session)"},
};
// Counted here because the header declares the array without a size, so sizeof works only where
// the rows are listed.
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

namespace {

// Names must match whole and in the same case, so "--sess" finds nothing. The result points into
// the static table and stays valid; null means the name is unknown.
const OptionRow* find_option(const std::string& name) {
  for (const OptionRow& row : kOptions)
    if (name == row.name || (row.short_name != nullptr && name == row.short_name)) return &row;
  return nullptr;
}

// A value read from the next argument must not be an option the user forgot
// a value before ("--report --log x"); "-" (standard output) and negative
// numbers are values.
bool looks_like_option(const std::string& text) {
  // "--log" and "-x" look like options; "-" and "-5" do not. "-.5" does, since its second
  // character is not a digit.
  return text.size() > 1 && text[0] == '-' && (text[1] < '0' || text[1] > '9');
}

// An argument as a message shows it: at most 60 bytes (cut before a UTF-8
// sequence, marked with "..."), control characters as '?'.
std::string shown(const std::string& text) {
  const size_t kMost = 60;
  size_t end = text.size();
  if (end > kMost) {
    // text[end] can be read because the text is longer than 60 bytes. With a three-byte character
    // in bytes 59 to 61, byte 60 is a continuation byte, so end steps back to 59 and the whole
    // character is dropped.
    end = kMost;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  std::string out = text.substr(0, end);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return end < text.size() ? out + "..." : out;
}

// Digits with at most three decimals (a microsecond); false with a message
// in *error naming the range when it is such a number outside it.
bool parse_chatter_ms(const std::string& text, double* ms, std::string* error) {
  // Without a point, find gives npos and substr takes the whole text. "0.125" splits into "0" and
  // "125".
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // True for an empty part as well, which is why emptiness is tested separately below.
  const auto digits = [](const std::string& part) {
    return part.find_first_not_of("0123456789") == std::string::npos;
  };
  // The wrong shape returns without a message, and the caller then writes its general "bad value"
  // text. "30.", ".5", "+3", "1e2" and "0.1234" all end here.
  if (whole.empty() || !digits(whole) || !digits(fraction) || fraction.size() > 3 ||
      (point != std::string::npos && fraction.empty()))
    return false;
  const double value = std::strtod(text.c_str(), nullptr);
  // The text is a plain number by now, so a refusal can name the range: "600" gives "600 is not in
  // 0.1 to 500". *ms is written only on success.
  if (whole.size() > 6 || value < kMinChatterMs || value > kMaxChatterMs) {
    char range[64];
    std::snprintf(range, sizeof range, " is not in %g to %g", kMinChatterMs, kMaxChatterMs);
    *error = "tastomat: --chatter-ms: " + shown(text) + range;
    return false;
  }
  *ms = value;
  return true;
}

std::string joined(const std::vector<std::string>& words, const char* separator) {
  std::string out;
  for (const std::string& word : words) out += (out.empty() ? "" : separator) + word;
  return out;
}

// "auto" has to stay first, because apply_word drops the first entry for --dump-layout.
std::vector<std::string> layout_choices() {
  std::vector<std::string> choices = {"auto"};
  choices.insert(choices.end(), preset_names().begin(), preset_names().end());
  return choices;
}

std::vector<std::string> split(const std::string& list, char separator) {
  std::vector<std::string> words;
  size_t start = 0;
  // After the last separator, end is npos and end - start exceeds what is left, so substr takes
  // the rest. "A,,B" gives "A", an empty word and "B"; the result has at least one word even for
  // an empty list.
  for (size_t end = list.find(separator); ; end = list.find(separator, start)) {
    words.push_back(list.substr(start, end - start));
    if (end == std::string::npos) return words;
    start = end + 1;
  }
}

// Options whose values are words from a list: false with the message naming
// the bad word and the valid ones.
bool apply_word(const std::string& name, const std::string& value, Options* options, std::string* error) {
  if (name == "--layout" || name == "--dump-layout") {
    std::vector<std::string> choices = layout_choices();
    if (name == "--dump-layout") choices.erase(choices.begin());  // auto needs the display
    if (std::find(choices.begin(), choices.end(), value) == choices.end() && !names_layout_file(value)) {
      *error = "tastomat: unknown layout '" + shown(value) + "' (valid: " + joined(choices, ", ") +
               ", or a layout file: a path with '/' or '.')";
      return false;
    }
    (name == "--layout" ? options->layout : options->dump_layout) = value;
  } else if (name == "--labels") {
    if (value != "layout" && value != "live") {
      *error = "tastomat: unknown labels '" + shown(value) + "' (valid: layout, live)";
      return false;
    }
    options->live_labels = value == "live";
  } else {
    // Reached for --skip, the remaining name that apply sends here. The assignment replaces the
    // words of an earlier --skip instead of adding to them.
    options->skip = split(value, ',');
  }
  return true;
}

// Stores an option's effect; false when its value is not acceptable (with
// a message in *error where there is more to say than that).
bool apply(const std::string& name, const std::string& value, Options* options, std::string* error) {
  // The name is the long one from the table, so "-h" arrives as "--help". The value is empty for
  // flags.
  if (name == "--layout" || name == "--dump-layout" || name == "--labels" || name == "--skip")
    return apply_word(name, value, options, error);
  if (name == "--help") {
    options->help = true;
  } else if (name == "--version") {
    options->version = true;
  } else if (name == "--session") {
    options->session = true;
  } else if (name == "--list-layouts") {
    options->list_layouts = true;
  } else if (name == "--strict") {
    options->strict = true;
  } else if (name == "--expect-all") {
    // Options that need a session switch it on themselves. No branch switches it off, so the order
    // of the arguments does not matter.
    options->expect_all = options->session = true;
  } else if (name == "--grab") {
    options->grab = true;
  } else if (name == "--high-contrast") {
    options->high_contrast = true;
  } else if (name == "--chatter-ms") {
    // On failure *error is filled only for a number outside the range, and chatter_ms keeps its
    // earlier value.
    if (!parse_chatter_ms(value, &options->chatter_ms, error)) return false;
    options->session = true;
  } else if (value.empty()) {
    // The options below take a path, and an empty path in Options means the option was not given,
    // so it cannot be accepted as a value. A flag without a branch of its own above would also end
    // here and be reported as a bad value.
    return false;
  } else if (name == "--device") {
    options->device = value;
  } else {
    (name == "--log"      ? options->log_path
     : name == "--report" ? options->report_path
                          : options->report_image_path) = value;
    options->session = true;
  }
  return true;
}

// The report would overwrite the log in a file both name. Standard output
// cannot take both: a reader of the log line by line would meet the report in
// the middle.
bool check_files_differ(const Options& options, std::string* error) {
  // Two empty paths are equal too, but mean that neither option was given, hence the first test.
  // The paths are compared as they were written.
  if (options.log_path.empty() || options.log_path != options.report_path) return true;
  *error = options.log_path == "-"
               ? "tastomat: options '--log -' and '--report -' cannot share standard output"
               : "tastomat: options '--log' and '--report' name the same file '" + shown(options.log_path) + "'";
  return false;
}

// Words of `text` in lines of at most `width` characters after `indent`.
std::string wrapped(const std::string& text, const std::string& indent, size_t width) {
  std::string out, line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // The 1 is the space before the word. At width 72 a line of 66 characters still takes a word
    // of 5 (66 + 1 + 5 = 72), but one of 6 starts a new line. An empty line takes a word of
    // whatever length, so an overlong word gets a line to itself.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  // The last line is still in `line`, since the loop writes a line out only when the next word
  // does not fit.
  return out + indent + line + "\n";
}

}  // namespace

bool parse_command_line(int argc, const char* const* argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Only arguments starting with "--" are split, at the first "=": "--log=a=b" gives the value
    // "a=b", while "-h=1" stays whole and is unknown.
    const size_t equals = arg.compare(0, 2, "--") == 0 ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    const OptionRow* row = find_option(name);
    if (row == nullptr) {
      *error = arg.compare(0, 1, "-") == 0 ? "tastomat: unknown option '" + shown(name) + "'"
                                           : "tastomat: unexpected argument '" + shown(arg) + "'";
      return false;
    }
    std::string value;
    if (row->value == nullptr) {
      if (equals != std::string::npos) {
        *error = "tastomat: option '" + name + "' takes no value";
        return false;
      }
    } else if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 2 < argc && std::string(argv[i + 1]) == "--") {
      // The argument after "--" is taken as it stands, so no option-like check applies. Without
      // one after it, "--" itself reaches the checks below and is refused as option-like. Adding 2
      // skips both arguments.
      value = argv[i + 2];
      i += 2;
    } else if (i + 1 < argc && !looks_like_option(argv[i + 1])) {
      // Moves onto the value, so that the loop's own step goes on with the argument after it.
      value = argv[++i];
    } else if (i + 1 < argc) {
      *error = "tastomat: option '" + name + "' needs a value (" + row->value + "), not the option-like '" +
               shown(argv[i + 1]) + "' (write '" + name + "=VALUE' or '" + name + " -- VALUE' to mean it)";
      return false;
    } else {
      *error = "tastomat: option '" + name + "' needs a value (" + row->value + ")";
      return false;
    }
    // apply leaves *error empty when it has nothing special to say. Text left from before the call
    // would keep the general message below from being written.
    error->clear();
    if (!apply(row->name, value, options, error)) {
      if (error->empty()) *error = "tastomat: bad value '" + shown(value) + "' for option '" + name + "'";
      return false;
    }
  }
  // Done after the loop because --log and --report can come in either order.
  return check_files_differ(*options, error);
}

bool check_skipped_keys(const Options& options, const Layout& layout, std::vector<int>* codes, std::string* error) {
  // The names offered are those of keys with a code above 0; a key without one cannot be named in
  // --skip. They also make up the list in the message.
  std::vector<std::string> names;
  for (const LayoutKey& key : layout.keys)
    if (key.evdev > 0) names.push_back(key_name(key.evdev));
  codes->clear();
  for (const std::string& word : options.skip) {
    if (std::find(names.begin(), names.end(), word) == names.end()) {
      *error = "tastomat: unknown key '" + shown(word) + "' in --skip (valid for layout " + layout.name + ": " +
               joined(names, ", ") + ")";
      return false;
    }
    // The word equals a name that key_name gave for this layout, so the lookup is never asked
    // about other words. After a failure, codes holds those found before the bad word.
    codes->push_back(key_code_named(word));
  }
  return true;
}

std::string layout_list() {
  std::string text;
  for (const std::string& name : preset_names()) {
    // A fresh Layout for each preset, so nothing carries over from the one before.
    Layout layout;
    preset_layout(name, &layout);
    text += name + " " + std::to_string(counted_keys(layout)) + "\n";
  }
  return text;
}

std::string usage_text() {
  std::string text =
      "Usage: tastomat [OPTION]...\n"
      "Shows a PC keyboard whose keys light while they are held.\n"
      "\n";
  for (const OptionRow& row : kOptions) {
    // Gives "  -h, --help" or, with an argument, "  --log FILE". The help follows on lines of its
    // own, six spaces in.
    std::string head = std::string("  ") + (row.short_name ? std::string(row.short_name) + ", " : "") + row.name;
    if (row.value != nullptr) head += std::string(" ") + row.value;
    text += head + "\n" + wrapped(row.help, "      ", 72);
  }
  text +=
      "\n"
      "Exit status: 0 once the window is closed; 1 when --expect-all found untested\n"
      "keys, a file could not be written or the display could not be opened; 2 for\n"
      "a bad command line.\n";
  return text;
}

std::string version_text() { return std::string("tastomat ") + TASTOMAT_VERSION + "\n"; }
