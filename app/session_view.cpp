// The session view: wiring of the session model to the window and the files.
#include "session_view.h"

#include "kbd_window.h"
#include "key_names.h"
#include "key_timing.h"
#include "platform/platform.h"
#include "report_picture.h"
#include "session_look.h"
#include "session_record.h"
#include "state_folder.h"
#include "tastomat_version.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr double kChatterChoices[] = {10, 20, 30, 50, 100};
// The report on disk follows a changing session within about a second; the
// timer looks four times as often, so a first change is written soon.
constexpr uint32_t kCheckpointIntervalMs = 1000;
constexpr double kCheckpointLookSeconds = 0.25;

// The evdev code of every key of the picture, in table order.
std::vector<int> picture_codes(const Layout& layout) {
  std::vector<int> codes;
  for (const LayoutKey& key : layout.keys) codes.push_back(key.evdev);
  return codes;
}

// Where the session's lines end: a gap before the indicator panel, which
// keeps its distance from the window's right edge.
int right_of_lines(const KbdWindow* window) {
  constexpr int kPanelFromRight = 175, kGap = 10;
  return window->w() - kPanelFromRight - kGap;
}

// The read-outs widened for a session's texts: from 110 pixels left of the
// rate read-outs (clear of the logo) to the indicator panel.
void widen_readouts(KbdWindow* window) {
  constexpr int kLogoRight = 275, kWider = 110;
  const int x = std::max(kLogoRight, window->boxRateSec->x() - kWider);
  const int w = right_of_lines(window) - x;
  for (Fl_Box* readout : {window->boxRateSec, window->boxRateMin}) readout->resize(x, readout->y(), w, readout->h());
}

// The line under the read-outs that names the keys pressed that the picture
// lacks; it runs from the read-outs' left edge to the indicator panel.
Fl_Box* add_off_picture_line(KbdWindow* window) {
  constexpr int kTop = 92, kHeight = 16;
  const int x = window->boxRateMin->x();
  window->begin();
  Fl_Box* line = new Fl_Box(x, kTop, right_of_lines(window) - x, kHeight);
  window->end();
  line->labelsize(11);
  line->labelcolor(0xddddddff);
  line->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  return line;
}

// Microseconds as milliseconds: "12 ms", or "0.250 ms" where it is not whole.
std::string ms_text(int64_t us) {
  char text[32];
  if (us % 1000 == 0) {
    std::snprintf(text, sizeof text, "%lld ms", static_cast<long long>(us / 1000));
  } else {
    std::snprintf(text, sizeof text, "%.3f ms", static_cast<double>(us) / 1000);
  }
  return text;
}

int64_t in_us(double ms) { return std::llround(ms * 1000); }

}  // namespace

std::string key_tooltip_text(const KeyStats& stats) {
  std::string text = "presses: " + std::to_string(stats.presses) + "\nchatter: " +
                     std::to_string(stats.chatter) + ", smallest gap " +
                     (stats.has_gap ? ms_text(stats.smallest_gap_us) : "none") +
                     "\nlongest hold: " + ms_text(stats.longest_hold_us);
  return text;
}

std::string tested_readout_text(const Session& session) {
  return "tested " + std::to_string(session.tested_count()) + "/" +
         std::to_string(session.counted_count()) + " \u00b7 chatter " +
         std::to_string(session.chatter().size());
}

std::string held_readout_text(const Session& session, unsigned rate_hz) {
  std::string text = "most held " + std::to_string(session.max_held());
  if (rate_hz != 0) text += " \u00b7 " + std::to_string(rate_hz) + " Hz";
  return text;
}

SessionView::SessionView(KbdWindow* window, const Layout& layout, const Options& options,
                         const std::vector<int>& skipped)
    : window_(window),
      options_(options),
      keys_(key_buttons(window)),
      session_(picture_codes(layout), options.chatter_ms, 0),
      checkpoints_(kCheckpointIntervalMs) {
  session_.layout_name(layout.name);
  for (size_t i = 0; i < session_.picture().size(); ++i) {
    const int code = session_.picture()[i];
    session_.skip(i, std::find(skipped.begin(), skipped.end(), code) != skipped.end());
  }
  off_picture_ = add_off_picture_line(window);
  use_high_contrast(window);
  widen_readouts(window);
  window->begin();
  add_mark_legend(window->boxRateSec->x(), kLegendY, window->boxRateSec->w(), kLegendH);
  window->end();
}

SessionView::~SessionView() {
  Fl::remove_timeout(on_checkpoint_timer, this);
  platform::set_key_listener(nullptr, nullptr);
  window_->readoutClick = nullptr;
  window_->keyRightClick = nullptr;
  window_->keyTooltips = false;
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
  window_->keyTooltips = true;
  platform::set_key_listener(on_key, this);
  for (const platform::KeyDevice& device : platform::key_devices()) write_log(device_line(device));
  show_keys();
  show_readouts();
  show_off_picture();
  if (options_.report_path.empty() || files_.report_takes_checkpoints())
    Fl::add_timeout(kCheckpointLookSeconds, on_checkpoint_timer, this);
}

void SessionView::set_keyboard_rate(unsigned hz) {
  rate_hz_ = hz;
  show_readouts();
}

int SessionView::finish(std::string* error) {
  const uint32_t end = platform::event_time_now();
  Fl::remove_timeout(on_checkpoint_timer, this);
  platform::set_key_listener(nullptr, nullptr);
  const std::string report = options_.report_path.empty() ? "" : report_text(end);
  if (!files_.finish(report, error)) return 1;
  if (options_.report_path.empty()) keep_report(end);
  if (!options_.report_image_path.empty() && !save_picture(options_.report_image_path, error)) return 1;
  const bool all_tested = session_.tested_count() == session_.counted_count();
  return options_.expect_all && !all_tested ? 1 : 0;
}

std::string SessionView::report_text(uint32_t end) const {
  return report_json(session_, TASTOMAT_VERSION, end, platform::key_devices());
}

bool SessionView::write_kept_report(const std::string& report, std::string* error) {
  if (kept_path_.empty()) kept_path_ = new_kept_report_path(error);
  return !kept_path_.empty() && write_file_whole(kept_path_, report, error);
}

void SessionView::keep_report(uint32_t end) {
  std::string error;
  if (write_kept_report(report_text(end), &error)) {
    std::fprintf(stderr, "tastomat: report kept in %s\n", kept_path_.c_str());
  } else {
    std::fprintf(stderr, "%s\n", error.c_str());
  }
}

void SessionView::on_checkpoint_timer(void* data) {
  static_cast<SessionView*>(data)->checkpoint();
  Fl::repeat_timeout(kCheckpointLookSeconds, on_checkpoint_timer, data);
}

void SessionView::checkpoint() {
  const uint32_t now = platform::tick_ms();
  if (!checkpoints_.due(now)) return;
  std::string error;
  const bool written = write_checkpoint(&error);
  checkpoints_.tried(now, written);
  if (written || checkpoint_failure_said_) return;
  checkpoint_failure_said_ = true;
  std::fprintf(stderr, "%s; the session goes on and the report is tried again\n", error.c_str());
}

bool SessionView::write_checkpoint(std::string* error) {
  const std::string report = report_text(platform::event_time_now());
  return options_.report_path.empty() ? write_kept_report(report, error) : files_.checkpoint(report, error);
}

void SessionView::on_key(const platform::KeyEvent& event, void* data) {
  SessionView* view = static_cast<SessionView*>(data);
  if (view->dialog_open_ && event.kind != platform::KeyEventKind::up) return;
  const size_t most_held = view->session_.max_held();
  const size_t off_picture = view->session_.off_picture().size();
  const SessionStep step = view->session_.feed(event);
  if (step == SessionStep::ignored) return;
  view->checkpoints_.changed();
  view->write_log(log_line(view->session_, event, step));
  const std::vector<int>& picture = view->session_.picture();
  for (size_t i = 0; i < picture.size() && i < view->keys_.size(); ++i)
    if (picture[i] == event.evdev) view->show_key(i);
  if (step == SessionStep::press || view->session_.max_held() != most_held) view->show_readouts();
  if (view->session_.off_picture().size() != off_picture) view->show_off_picture();
  if (event.time_us != 0 && step != SessionStep::repeat) view->follow_keyboard_rate();
}

// Every 64 stamped downs and ups, the keyboard's rate from the latest 2000
// stamps: a few milliseconds of work, where all of them could take tens.
void SessionView::follow_keyboard_rate() {
  if (++timed_events_ % 64 != 0) return;
  const std::vector<int64_t>& stamps = session_.stamps_us();
  const size_t from = stamps.size() > 2000 ? stamps.size() - 2000 : 0;
  const int hz = rate_hz(estimate_keyboard_timing({stamps.begin() + static_cast<std::ptrdiff_t>(from), stamps.end()}));
  if (hz > 0 && static_cast<unsigned>(hz) != rate_hz_) set_keyboard_rate(static_cast<unsigned>(hz));
}

// A right-click on a key marks it as one the board lacks, or undoes that.
void SessionView::on_key_right_click(Fl_Widget* key, void* data) {
  SessionView* view = static_cast<SessionView*>(data);
  const auto it = std::find(view->keys_.begin(), view->keys_.end(), key);
  if (it == view->keys_.end()) return;
  const size_t index = static_cast<size_t>(it - view->keys_.begin());
  if (view->session_.picture()[index] <= 0) return;  // a key of no code never counts
  view->session_.skip(index, !view->session_.skipped(index));
  view->checkpoints_.changed();
  view->show_keys();
  view->show_readouts();
}

void SessionView::on_readout_click(Fl_Widget*, void* data) {
  static_cast<SessionView*>(data)->open_menu();
}

void SessionView::open_menu() {
  std::vector<std::string> labels;
  std::vector<double> values(std::begin(kChatterChoices), std::end(kChatterChoices));
  if (std::none_of(values.begin(), values.end(), [&](double ms) { return in_us(ms) == in_us(options_.chatter_ms); }))
    values.push_back(options_.chatter_ms);
  std::vector<Fl_Menu_Item> items = {
      {"Reset session\u2026", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
      {"Save report\u2026", 0, nullptr, nullptr, 0, 0, 0, 0, 0},
      {"Save picture\u2026", 0, nullptr, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
      {"Chatter threshold", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
  };
  labels.reserve(values.size());
  for (const double ms : values) {
    labels.push_back(ms_text(in_us(ms)));
    const int on = in_us(session_.chatter_ms()) == in_us(ms) ? FL_MENU_VALUE : 0;
    items.push_back({labels.back().c_str(), 0, nullptr, nullptr, FL_MENU_RADIO | on, 0, 0, 0, 0});
  }
  items.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});  // ends the submenu
  items.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});  // ends the menu
  dialog_open_ = true;
  const Fl_Menu_Item* chosen = items[0].popup(Fl::event_x(), Fl::event_y(), "Session");
  if (chosen == &items[0]) ask_and_restart();
  if (chosen == &items[1]) choose_and_save(false);
  if (chosen == &items[2]) choose_and_save(true);
  for (size_t i = 0; i < values.size(); ++i)
    if (chosen == &items[4 + i]) set_chatter_ms(values[i]);
  dialog_open_ = false;
}

void SessionView::ask_and_restart() {
  if (fl_choice("Start the session over? Every mark and count so far is lost.", "Cancel",
                "Reset", nullptr) == 1)
    restart();
}

void SessionView::choose_and_save(bool picture) {
  Fl_Native_File_Chooser chooser(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
  chooser.title(picture ? "Save picture" : "Save report");
  chooser.filter(picture ? "PNG picture\t*.png" : "JSON report\t*.json");
  chooser.preset_file(picture ? "tastomat-session.png" : "tastomat-session.json");
  chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM | Fl_Native_File_Chooser::NEW_FOLDER);
  if (chooser.show() != 0 || chooser.filename() == nullptr) return;
  std::string error;
  const bool saved = picture ? save_picture(chooser.filename(), &error)
                             : save_report(chooser.filename(), &error);
  if (!saved) fl_alert("%s", error.c_str());
}

void SessionView::restart() {
  session_.reset(platform::event_time_now(), platform::device_time_now_us());
  write_log(reset_line(session_));
  checkpoints_.changed();
  show_keys();
  show_readouts();
  show_off_picture();
}

bool SessionView::save_report(const std::string& path, std::string* error) const {
  return write_file_whole(path, report_text(platform::event_time_now()), error);
}

bool SessionView::save_picture(const std::string& path, std::string* error) const {
  return write_report_picture(path, session_, keys_, session_.layout_name(), error);
}

void SessionView::set_chatter_ms(double ms) {
  options_.chatter_ms = ms;
  session_.set_chatter_ms(ms);
  checkpoints_.changed();
  show_keys();
  show_readouts();
}

void SessionView::show_keys() {
  for (size_t i = 0; i < keys_.size() && i < session_.picture().size(); ++i) show_key(i);
}

void SessionView::show_key(size_t index) {
  keys_[index]->mark(key_mark(session_, index));
  keys_[index]->hatched(!session_.counts(index));
  const std::string tip = key_tooltip_text(session_.stats(session_.picture()[index]));
  if (keys_[index]->tooltip() == nullptr || tip != keys_[index]->tooltip())
    keys_[index]->copy_tooltip(tip.c_str());
}

void SessionView::show_readouts() {
  window_->boxRateSec->copy_label(tested_readout_text(session_).c_str());
  window_->boxRateMin->copy_label(held_readout_text(session_, rate_hz_).c_str());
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
