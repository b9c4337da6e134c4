// The session view: wiring of the session model to the window and the files.
#include "session_view.h"

#include "kbd_window.h"
#include "key_names.h"
#include "platform/platform.h"
#include "session_record.h"
#include "tastomat_version.h"

#include <FL/Fl_Box.H>

#include <algorithm>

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

// The line under the read-outs that names the keys pressed that the picture
// lacks; it runs from the read-outs' left edge to the indicator panel.
Fl_Box* add_off_picture_line(KbdWindow* window) {
  constexpr int kPanelFromRight = 175, kGap = 10, kTop = 92, kHeight = 16;
  const int x = window->boxRateMin->x();
  window->begin();
  Fl_Box* line = new Fl_Box(x, kTop, window->w() - kPanelFromRight - kGap - x, kHeight);
  window->end();
  line->labelsize(11);
  line->labelcolor(0xddddddff);
  line->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  return line;
}

}  // namespace

SessionView::SessionView(KbdWindow* window, const Layout& layout, const Options& options,
                         const std::vector<int>& skipped)
    : window_(window),
      options_(options),
      keys_(key_buttons(window)),
      session_(picture_codes(layout), options.chatter_ms, 0) {
  session_.layout_name(layout.name);
  for (size_t i = 0; i < session_.picture().size(); ++i) {
    const int code = session_.picture()[i];
    session_.skip(i, std::find(skipped.begin(), skipped.end(), code) != skipped.end());
  }
  off_picture_ = add_off_picture_line(window);
}

SessionView::~SessionView() {
  platform::set_key_listener(nullptr, nullptr);
  window_->readoutClick = nullptr;
  window_->keyRightClick = nullptr;
}

int SessionView::open_files(std::string* error) {
  return files_.open(options_.log_path, options_.report_path, error);
}

void SessionView::start() {
  session_.reset(platform::event_time_now(), platform::device_time_now_us());
  window_->readoutClick = on_readout_click;
  window_->readoutClickData = this;
  window_->keyRightClick = on_key_right_click;
  window_->keyClickData = this;
  platform::set_key_listener(on_key, this);
  for (const platform::KeyDevice& device : platform::key_devices()) write_log(device_line(device));
  show_keys();
  show_readouts();
  show_off_picture();
}

int SessionView::finish(std::string* error) {
  const uint32_t end = platform::event_time_now();
  platform::set_key_listener(nullptr, nullptr);
  const std::string report = options_.report_path.empty() ? "" : report_json(session_, TASTOMAT_VERSION, end, platform::key_devices());
  if (!files_.finish(report, error)) return 1;
  const bool all_tested = session_.tested_count() == session_.counted_count();
  return options_.expect_all && !all_tested ? 1 : 0;
}

void SessionView::on_key(const platform::KeyEvent& event, void* data) {
  SessionView* view = static_cast<SessionView*>(data);
  const size_t most_held = view->session_.max_held();
  const size_t off_picture = view->session_.off_picture().size();
  const SessionStep step = view->session_.feed(event);
  if (step == SessionStep::ignored) return;
  view->write_log(log_line(view->session_, event, step));
  if (step == SessionStep::press) view->show_keys();
  if (step == SessionStep::press || view->session_.max_held() != most_held) view->show_readouts();
  if (view->session_.off_picture().size() != off_picture) view->show_off_picture();
}

// A right-click on a key marks it as one the board lacks, or undoes that.
void SessionView::on_key_right_click(Fl_Widget* key, void* data) {
  SessionView* view = static_cast<SessionView*>(data);
  const auto it = std::find(view->keys_.begin(), view->keys_.end(), key);
  if (it == view->keys_.end()) return;
  const size_t index = static_cast<size_t>(it - view->keys_.begin());
  if (view->session_.picture()[index] <= 0) return;  // a key of no code never counts
  view->session_.skip(index, !view->session_.skipped(index));
  view->show_keys();
  view->show_readouts();
}

void SessionView::on_readout_click(Fl_Widget*, void* data) {
  static_cast<SessionView*>(data)->restart();
}

void SessionView::restart() {
  session_.reset(platform::event_time_now(), platform::device_time_now_us());
  write_log(reset_line(session_));
  show_keys();
  show_readouts();
  show_off_picture();
}

void SessionView::show_keys() {
  for (size_t i = 0; i < keys_.size() && i < session_.picture().size(); ++i) {
    KeyButton::Mark mark = KeyButton::Mark::none;
    if (session_.tested(i)) mark = KeyButton::Mark::tested;
    if (session_.chattered(i)) mark = KeyButton::Mark::chatter;
    keys_[i]->mark(mark);
    keys_[i]->hatched(!session_.counts(i));
  }
}

void SessionView::show_readouts() {
  const std::string tested = "tested " + std::to_string(session_.tested_count()) + "/" +
                             std::to_string(session_.counted_count());
  const std::string most = "most held " + std::to_string(session_.max_held());
  window_->boxRateSec->copy_label(tested.c_str());
  window_->boxRateMin->copy_label(most.c_str());
  window_->boxRateSec->redraw();
  window_->boxRateMin->redraw();
}

void SessionView::show_off_picture() {
  std::string text;
  for (const int code : session_.off_picture()) text += (text.empty() ? "not on picture: " : " ") + key_name(code);
  off_picture_->copy_label(text.c_str());
  // The line has no box: what lies under it is drawn again first.
  window_->damage(FL_DAMAGE_EXPOSE, off_picture_->x(), off_picture_->y(), off_picture_->w(), off_picture_->h());
}

void SessionView::write_log(const std::string& line) { files_.log(line); }
