// The session's files. The log gets one line per event, each written out at
// once; when it cannot take more (its reader has gone, the disk is full) that
// is said once on standard error and the session goes on without it. The
// report is written whole, to a temporary file beside it that a rename puts
// in its place, so an interrupted or failed session never leaves a cut or
// emptied report: at start it is only checked, while the session runs it may
// be written as it stands (a checkpoint), and at the end it is written for
// good. FIFOs, terminals and devices cannot be renamed over and are written
// in place, at the end only. "-" is standard output, refused when that is
// closed; a path that names standard output's file counts as "-". Files are
// told apart by identity, not by name.
#ifndef TASTOMAT_SESSION_FILES_H
#define TASTOMAT_SESSION_FILES_H

#include "platform/files.h"

#include <string>

// Writes `text` as the whole content of the regular file `path` through a
// temporary file beside it and a rename. False with a one-line message in
// *error; `path` is then unchanged.
bool write_file_whole(const std::string& path, const std::string& text, std::string* error);

class SessionFiles {
 public:
  SessionFiles() = default;
  ~SessionFiles();
  SessionFiles(const SessionFiles&) = delete;
  SessionFiles& operator=(const SessionFiles&) = delete;

  // Opens the log (emptied) and checks that the report can be written; an
  // empty path means none. Returns 0, or the exit status with a one-line
  // message in *error: 2 when both name one file (standard output may take
  // both), 1 when one cannot be written.
  int open(const std::string& log_path, const std::string& report_path, std::string* error);

  // Appends `line` and a line end to the log, if there is one still taking
  // lines.
  void log(const std::string& line);

  // Whether the report takes checkpoints: a file that a rename replaces
  // whole (not standard output, a special file or one in a folder that
  // cannot take a temporary file).
  bool report_takes_checkpoints() const;

  // Writes `report` as the report's content for now, when it takes
  // checkpoints; false with a one-line message in *error when that failed.
  bool checkpoint(const std::string& report, std::string* error);

  // Writes the report (when there is one), closes both files and tells
  // whether everything was written; on false *error holds a one-line message,
  // empty when the log's trouble was already said.
  bool finish(const std::string& report, std::string* error);

 private:
  struct Output {
    std::string path;
    int fd = -1;              // open descriptor (the log, a special report), or -1
    bool to_stdout = false;   // written to descriptor 1
    bool in_place = false;    // a report not renamed: special, or its folder not writable
  };
  bool open_log(std::string* error);
  bool check_report(std::string* error);
  bool write_report(const std::string& text, std::string* error);
  bool identity_of(const Output& output, platform::FileIdentity* identity) const;
  bool same_file() const;
  void close_log();

  Output log_, report_;
  bool log_failed_ = false;
};

#endif
