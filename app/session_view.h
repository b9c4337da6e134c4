// The session view: a Session fed by the platform's key listener and shown on
// the keyboard window in high contrast: marks on the keys, "tested N/M ·
// chatter K" and "most held M" in the two read-outs (widened), a legend line
// for the marks, a tooltip on every key, a menu on the read-outs (start over,
// save the report or the picture, the chatter threshold), a right-click on a
// key skips it, and a line names the keys pressed that the picture lacks. The
// log is written as events arrive; the report is written again about once a
// second while the session changes (a checkpoint, so a kill or a crash keeps
// the results up to then) and for good, with the picture, when the session
// finishes.
#ifndef TASTOMAT_SESSION_VIEW_H
#define TASTOMAT_SESSION_VIEW_H

#include "checkpoint_pace.h"
#include "command_line.h"
#include "layout.h"
#include "session.h"
#include "session_files.h"

#include <string>
#include <vector>

class KbdWindow;
class KeyButton;
class Fl_Box;
class Fl_Widget;

// Where a session shows its read-outs (the upper at y 30, the lower at 60,
// each 30 high) and its legend line.
constexpr int kSessionReadoutX = 290, kSessionReadoutW = 465;
constexpr int kLegendX = 290, kLegendY = 6, kLegendH = 18;

// A key's tooltip: presses, chatter and smallest gap, longest hold.
std::string key_tooltip_text(const KeyStats& stats);

// The upper read-out: "tested N/M · chatter K".
std::string tested_readout_text(const Session& session);
// The lower read-out: "most held M", then " · R Hz" once the keyboard's
// rate is known (0: not known).
std::string held_readout_text(const Session& session, unsigned rate_hz);

class SessionView {
 public:
  // `skipped`: codes of the keys the board lacks (--skip). Adds the line that
  // names the keys pressed that the picture lacks to the window.
  SessionView(KbdWindow* window, const Layout& layout, const Options& options, const std::vector<int>& skipped);
  ~SessionView();
  SessionView(const SessionView&) = delete;
  SessionView& operator=(const SessionView&) = delete;

  // Opens the log and checks the report (session_files.h). Returns 0, or the
  // exit status with a one-line message in *error.
  int open_files(std::string* error);

  // Starts the session now, follows the keyboard and keeps the report's
  // checkpoints; call once the window is shown.
  void start();

  // The rate the keyboard reports at, once a source with a microsecond clock
  // has measured it; shown in the lower read-out.
  void set_keyboard_rate(unsigned hz);

  // Ends the session: writes the report (without --report: to the state
  // folder, to the file the checkpoints went to if there were any, the path
  // said on standard error) and the picture, and closes the files. Returns
  // the exit status: 1 when a file could not be written (with a message in
  // *error) or when every key of the picture was expected tested and one was
  // not, else 0.
  int finish(std::string* error);

  // The menu's actions, also for tests: start over; write the report or the
  // picture to `path` (false with a message in *error).
  void restart();
  bool save_report(const std::string& path, std::string* error) const;
  bool save_picture(const std::string& path, std::string* error) const;
  void set_chatter_ms(double ms);

 private:
  static void on_key(const platform::KeyEvent& event, void* view);
  static void on_readout_click(Fl_Widget*, void* view);
  static void on_key_right_click(Fl_Widget* key, void* view);
  std::string report_text(uint32_t end) const;
  // Without --report the report goes to the state folder all the same, to
  // the file the checkpoints chose if they did.
  void keep_report(uint32_t end);
  bool write_kept_report(const std::string& report, std::string* error);
  static void on_checkpoint_timer(void* view);
  // Writes the report as it stands when the pace says so; a failure is said
  // once on standard error and the session goes on.
  void checkpoint();
  bool write_checkpoint(std::string* error);
  void open_menu();
  void ask_and_restart();
  void choose_and_save(bool picture);
  void show_keys();
  void show_key(size_t index);
  void show_readouts();
  void show_off_picture();
  void follow_keyboard_rate();
  void write_log(const std::string& line);

  KbdWindow* window_;
  Options options_;
  std::vector<KeyButton*> keys_;  // in the order of the key table
  Session session_;
  Fl_Box* off_picture_;
  SessionFiles files_;
  CheckpointPace checkpoints_;
  std::string kept_path_;  // the state folder's report, once a checkpoint chose it
  bool checkpoint_failure_said_ = false;
  unsigned rate_hz_ = 0;
  unsigned timed_events_ = 0;  // downs and ups with microsecond stamps
  bool dialog_open_ = false;  // keys typed into a menu or dialog are not the test's
};

#endif
