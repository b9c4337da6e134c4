// Start-up of the keyboard tester: read the command line, prepare FLTK, build
// and show the keyboard window, then poll until the window is closed. Exits
// with 0, or as the command line and the session ask (see --help).
#include "command_line.h"
#include "flat_look.h"
#include "kbd_window.h"
#include "layout.h"
#include "layout_file.h"
#include "live_legends.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "poll_loop.h"
#include "session_look.h"
#include "session_view.h"

#include <FL/Fl.H>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

KbdWindow* window = nullptr;

namespace {

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "%s\n", message.c_str());
  return status;
}

// The layout of that preset or file, its keys without a code listed on
// standard error (an error with --strict); false with a message when it
// cannot be used.
bool load_checked_layout(const Options& options, const std::string& name, Layout* layout, std::string* error) {
  LayoutNotes notes;
  if (!read_named_layout(name, layout, &notes, error)) return false;
  for (const std::string& line : notes.unmapped) std::fprintf(stderr, "%s\n", line.c_str());
  if (!options.strict || notes.unmapped.empty()) return true;
  *error = "tastomat: " + name + ": " + std::to_string(notes.unmapped.size()) +
           (notes.unmapped.size() == 1 ? " key maps" : " keys map") + " to no key code (--strict)";
  return false;
}

// The layout and the codes of the keys to skip on it; false with a message
// for a layout that cannot be used or a skip that is no key of it.
bool load_layout(const Options& options, const std::string& name, Layout* layout, std::vector<int>* skipped,
                 std::string* error) {
  return load_checked_layout(options, name, layout, error) && check_skipped_keys(options, *layout, skipped, error);
}

}  // namespace

int main(int argc, char** argv) {
  platform::guard_standard_streams();
  platform::catch_termination();
  platform::use_parent_console();
  Options options;
  std::string error;
  if (!parse_command_line(argc, argv, &options, &error)) return fail(error, 2);
  if (options.help || options.version || options.list_layouts) {
    std::fputs((options.help ? usage_text() : options.version ? version_text() : layout_list()).c_str(), stdout);
    return 0;
  }
  if (!options.dump_layout.empty()) {
    Layout layout;
    if (!load_checked_layout(options, options.dump_layout, &layout, &error)) return fail(error, 2);
    std::fputs(layout_file_text(layout).c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : fail("tastomat: the layout could not be written to standard output", 1);
  }
  // A layout is checked before anything is opened; auto needs the display.
  const bool automatic = options.layout == "auto";
  Layout layout;
  std::vector<int> skipped;
  if (!automatic && !load_layout(options, options.layout, &layout, &skipped, &error)) return fail(error, 2);
  if (!options.device.empty() && !platform::open_key_devices(options.device, &error))
    return fail("tastomat: " + error, 1);
  if (!platform::check_display(&error)) return fail("tastomat: " + error, 1);
  if (automatic && !load_layout(options, preset_for_model(platform::keyboard_model()), &layout, &skipped, &error))
    return fail(error, 2);

  Fl::add_handler(shortcut_handler);
  select_scheme("flat");
  Fl_Window::default_xclass("tstmwin");
  window = create_kbd_window(layout, skipped);
  if (window == nullptr) return 0;
  platform::KeyTracking tracking;
  tracking.grab = options.grab;
  platform::start_key_tracking(tracking);
  platform::start_device_keys();
  std::unique_ptr<LiveLegends> legends;
  if (options.live_labels) legends.reset(new LiveLegends(window, layout));
  std::unique_ptr<SessionView> session;
  if (options.session) {
    session.reset(new SessionView(window, layout, options, skipped));
    const int status = session->open_files(&error);
    if (status != 0) return fail(error, status);
  } else if (options.high_contrast) {
    use_high_contrast(window);
  }
  window->show();
  platform::set_window_icons(window);
  platform::close_on_termination(window);  // a session's report is written all the same
  if (session) session->start();
  run_polling_loop(window, session == nullptr);
  if (!session) return 0;
  const int status = session->finish(&error);
  return status != 0 && !error.empty() ? fail(error, status) : status;
}
