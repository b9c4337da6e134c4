// Parsing the command line from the option table, and the texts it prints.
#include "command_line.h"

#include <cstdlib>

const OptionRow kOptions[] = {
    {"--help", nullptr, "show this help and exit"},
    {"--version", nullptr, "show the version and exit"},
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
     "interrupted (- for standard output); any other FILE must not be the log's; implies "
     "--session"},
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
};
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

namespace {

const OptionRow* find_option(const std::string& name) {
  for (const OptionRow& row : kOptions)
    if (name == row.name) return &row;
  return nullptr;
}

// A value read from the next argument must not be an option the user forgot
// a value before ("--report --log x"); "-" (standard output) and negative
// numbers are values.
bool looks_like_option(const std::string& text) {
  return text.size() > 1 && text[0] == '-' && (text[1] < '0' || text[1] > '9');
}

// An argument as a message shows it: at most 60 bytes (cut before a UTF-8
// sequence, marked with "..."), control characters as '?'.
std::string shown(const std::string& text) {
  const size_t kMost = 60;
  size_t end = text.size();
  if (end > kMost) {
    end = kMost;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  }
  std::string out = text.substr(0, end);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return end < text.size() ? out + "..." : out;
}

// Digits with at most three decimals (a microsecond), in range.
bool parse_chatter_ms(const std::string& text, double* ms) {
  const size_t point = text.find('.');
  const std::string whole = text.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const auto digits = [](const std::string& part) {
    return part.find_first_not_of("0123456789") == std::string::npos;
  };
  if (whole.empty() || whole.size() > 6 || !digits(whole) || !digits(fraction) || fraction.size() > 3 ||
      (point != std::string::npos && fraction.empty()))
    return false;
  const double value = std::strtod(text.c_str(), nullptr);
  if (value < kMinChatterMs || value > kMaxChatterMs) return false;
  *ms = value;
  return true;
}

// Stores an option's effect; false when its value is not acceptable.
bool apply(const std::string& name, const std::string& value, Options* options) {
  if (name == "--help") {
    options->help = true;
  } else if (name == "--version") {
    options->version = true;
  } else if (name == "--session") {
    options->session = true;
  } else if (name == "--expect-all") {
    options->expect_all = options->session = true;
  } else if (name == "--grab") {
    options->grab = true;
  } else if (name == "--chatter-ms") {
    if (!parse_chatter_ms(value, &options->chatter_ms)) return false;
    options->session = true;
  } else if (value.empty()) {
    return false;
  } else if (name == "--device") {
    options->device = value;
  } else {
    (name == "--log" ? options->log_path : options->report_path) = value;
    options->session = true;
  }
  return true;
}

// The report would overwrite the log in a file both name; standard output
// takes both in turn.
bool check_files_differ(const Options& options, std::string* error) {
  if (options.log_path.empty() || options.log_path == "-" || options.log_path != options.report_path) return true;
  *error = "tastomat: options '--log' and '--report' name the same file '" + shown(options.log_path) + "'";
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
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return out + indent + line + "\n";
}

}  // namespace

bool parse_command_line(int argc, const char* const* argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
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
      value = argv[i + 2];
      i += 2;
    } else if (i + 1 < argc && !looks_like_option(argv[i + 1])) {
      value = argv[++i];
    } else if (i + 1 < argc) {
      *error = "tastomat: option '" + name + "' needs a value (" + row->value + "), not the option-like '" +
               shown(argv[i + 1]) + "' (write '" + name + "=VALUE' or '" + name + " -- VALUE' to mean it)";
      return false;
    } else {
      *error = "tastomat: option '" + name + "' needs a value (" + row->value + ")";
      return false;
    }
    if (!apply(name, value, options)) {
      *error = "tastomat: bad value '" + shown(value) + "' for option '" + name + "'";
      return false;
    }
  }
  return check_files_differ(*options, error);
}

std::string usage_text() {
  std::string text =
      "Usage: tastomat [OPTION]...\n"
      "Shows a PC keyboard whose keys light while they are held.\n"
      "\n";
  for (const OptionRow& row : kOptions) {
    std::string head = std::string("  ") + row.name;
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
