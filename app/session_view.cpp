// The session view: wiring of the session model to the window and the files.
#include "session_view.h"

#include "kbd_window.h"
#include "platform/platform.h"
#include "session_record.h"

#include <FL/Fl_Box.H>

namespace {

// The evdev code of every key of the picture, in table order.
std::vector<int> picture_codes(const Layout& layout) {
  std::vector<int> codes;
  for (const LayoutKey& key : layout.keys) codes.push_back(key.evdev);
  return codes;
}

// The window's key buttons in creation order, which is the table's.
std::vector<KeyButton*> key_buttons(KbdWindow* window) {
  std::vector<KeyButton*> keys;
  for (int i = 0; i < window->children(); ++i)
    if (window->child(i)->callback() == key_marker_cb)
      keys.push_back(static_cast<KeyButton*>(window->child(i)));
  return keys;
}

}  // namespace

SessionView::SessionView(KbdWindow* window, const Layout& layout, const Options& options)
    : window_(window),
      options_(options),
      keys_(key_buttons(window)),
      session_(picture_codes(layout), options.chatter_ms, 0) {}

SessionView::~SessionView() {
  platform::set_key_listener(nullptr, nullptr);
  window_->readoutClick = nullptr;
}

int SessionView::open_files(std::string* error) {
  return files_.open(options_.log_path, options_.report_path, error);
}

void SessionView::start() {
  session_.reset(platform::event_time_now(), platform::device_time_now_us());
  window_->readoutClick = on_readout_click;
  window_->readoutClickData = this;
  platform::set_key_listener(on_key, this);
  for (const platform::KeyDevice& device : platform::key_devices()) write_log(device_line(device));
  show_keys();
  show_readouts();
}

int SessionView::finish(std::string* error) {
  const uint32_t end = platform::event_time_now();
  platform::set_key_listener(nullptr, nullptr);
  const std::string report = options_.report_path.empty() ? "" : report_json(session_, TASTOMAT_VERSION, end, platform::key_devices());
  if (!files_.finish(report, error)) return 1;
  const bool all_tested = session_.tested_count() == session_.picture().size();
  return options_.expect_all && !all_tested ? 1 : 0;
}

void SessionView::on_key(const platform::KeyEvent& event, void* data) {
  SessionView* view = static_cast<SessionView*>(data);
  const size_t most_held = view->session_.max_held();
  const SessionStep step = view->session_.feed(event);
  if (step == SessionStep::ignored) return;
  view->write_log(log_line(view->session_, event, step));
  if (step == SessionStep::press) view->show_keys();
  if (step == SessionStep::press || view->session_.max_held() != most_held) view->show_readouts();
}

void SessionView::on_readout_click(Fl_Widget*, void* data) {
  static_cast<SessionView*>(data)->restart();
}

void SessionView::restart() {
  session_.reset(platform::event_time_now(), platform::device_time_now_us());
  write_log(reset_line(session_));
  show_keys();
  show_readouts();
}

void SessionView::show_keys() {
  for (size_t i = 0; i < keys_.size() && i < session_.picture().size(); ++i) {
    KeyButton::Mark mark = KeyButton::Mark::none;
    if (session_.tested(i)) mark = KeyButton::Mark::tested;
    if (session_.chattered(i)) mark = KeyButton::Mark::chatter;
    keys_[i]->mark(mark);
  }
}

void SessionView::show_readouts() {
  const std::string tested = "tested " + std::to_string(session_.tested_count()) + "/" +
                             std::to_string(session_.picture().size());
  const std::string most = "most held " + std::to_string(session_.max_held());
  window_->boxRateSec->copy_label(tested.c_str());
  window_->boxRateMin->copy_label(most.c_str());
  window_->boxRateSec->redraw();
  window_->boxRateMin->redraw();
}

void SessionView::write_log(const std::string& line) { files_.log(line); }
