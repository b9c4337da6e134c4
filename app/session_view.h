// The session view: a Session fed by the platform's key listener and shown on
// the keyboard window (marks on the keys, "tested N/M" and "most held K" in
// the two read-outs, a click on them starts over, a right-click on a key skips
// it, a line names the keys pressed that the picture lacks), with the log written as
// events arrive and the report when the session finishes.
#ifndef TASTOMAT_SESSION_VIEW_H
#define TASTOMAT_SESSION_VIEW_H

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

  // Starts the session now and follows the keyboard; call once the window is
  // shown.
  void start();

  // Ends the session: writes the report and closes the files. Returns the
  // exit status: 1 when a file could not be written (with a message in
  // *error) or when every key of the picture was expected tested and one was
  // not, else 0.
  int finish(std::string* error);

 private:
  static void on_key(const platform::KeyEvent& event, void* view);
  static void on_readout_click(Fl_Widget*, void* view);
  static void on_key_right_click(Fl_Widget* key, void* view);
  void restart();
  void show_keys();
  void show_readouts();
  void show_off_picture();
  void write_log(const std::string& line);

  KbdWindow* window_;
  Options options_;
  std::vector<KeyButton*> keys_;  // in the order of the key table
  Session session_;
  Fl_Box* off_picture_;
  SessionFiles files_;
};

#endif
