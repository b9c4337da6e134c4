// The session's log and report: identity checks, the log written a line at a
// time, the report put in place whole while the session runs and at the end.
#include "session_files.h"

#include "platform/files.h"

#include <cstdio>

namespace {

// Decides at the start where log and report go, then writes each by the way its target allows.
// Opening settles whether an output is standard output, an open descriptor or a path, and refuses
// two names for one file. Log lines go straight to their descriptor until a write fails. A report
// normally goes to a temporary file that replaces the old one, while standard output, special
// files and files in unwritable folders get it directly, and only at the finish.
const int kStandardOutput = 1;

std::string cannot_write(const std::string& path, const std::string& problem) {
  return "tastomat: cannot write '" + path + "': " + problem;
}

// Whether `path` ("-" or a name of standard output's file) means standard
// output.
bool names_stdout(const std::string& path) {
  if (path == "-") return true;
  platform::FileIdentity out, named;
  // Compares identities, not names, so the name of a file that standard output was redirected to
  // matches too. If either identity cannot be had, the path counts as an ordinary file.
  return platform::standard_output_open() && platform::identity_of_descriptor(kStandardOutput, &out) && platform::identity_of_path(path, &named) &&
         out == named;
}

std::string same_file_message(const std::string& log_path, const std::string& report_path) {
  return "tastomat: options '--log' and '--report' name the same file ('" + log_path + "' and '" + report_path +
         "')";
}

bool write_to(int fd, const std::string& text, const std::string& path, std::string* error, bool* broken_pipe) {
  std::string problem;
  if (platform::write_all(fd, text.data(), text.size(), &problem, broken_pipe)) return true;
  *error = cannot_write(path, problem);
  return false;
}

}  // namespace

bool write_file_whole(const std::string& path, const std::string& text, std::string* error) {
  std::string temporary, problem;
  const int fd = platform::create_temporary_beside(path, &temporary, &problem);
  if (fd < 0) {
    *error = cannot_write(path, problem);
    return false;
  }
  bool broken_pipe = false;
  const bool written = write_to(fd, text, path, error, &broken_pipe);
  // Closed before the rename, because closing can still report a failed write and the old file
  // must then stay.
  const bool closed = platform::close_file(fd, &problem);
  // After a failed write *error already holds the first cause, so a close problem is reported only
  // when the write went well.
  if (written && !closed) *error = cannot_write(path, problem);
  if (written && closed && platform::replace_file(temporary, path, &problem)) return true;
  if (written && closed) *error = cannot_write(path, problem);
  // Each failure after the temporary was made ends here, leaving the old file at path as it was.
  platform::remove_file(temporary);
  return false;
}

SessionFiles::~SessionFiles() {
  close_log();
  if (report_.fd >= 0) {
    std::string ignored;
    platform::close_file(report_.fd, &ignored);
  }
}

// Returns 0 when both outputs can be used, 1 when one cannot be written and 2 when both name the
// same file. A log opened before a later failure stays open until the destructor.
int SessionFiles::open(const std::string& log_path, const std::string& report_path, std::string* error) {
  log_.path = log_path;
  report_.path = report_path;
  log_.to_stdout = !log_path.empty() && names_stdout(log_path);
  report_.to_stdout = !report_path.empty() && names_stdout(report_path);
  for (const Output* output : {&log_, &report_}) {
    if (output->to_stdout && !platform::standard_output_open()) {
      *error = "tastomat: cannot write '" + output->path + "': standard output is closed";
      return 1;
    }
  }
  // Compared before the log is opened, so that it is not emptied, and again
  // after, for a log file that the opening made. Only "-" twice shares a file:
  // standard output takes the log and then the report.
  const bool both = !log_path.empty() && !report_path.empty() && !(log_path == "-" && report_path == "-");
  // Also false when only one output is wanted; the second comparison therefore tests both again.
  const bool log_existed = both && identity_of(log_, nullptr);
  if (log_existed && same_file()) {
    *error = same_file_message(log_path, report_path);
    return 2;
  }
  if (!open_log(error)) return 1;
  // Catches two spellings of a file that did not exist before, such as a.txt and ./a.txt: only now
  // do both have an identity. The log is removed because this call created it.
  if (both && !log_existed && same_file()) {
    close_log();
    platform::remove_file(log_path);
    *error = same_file_message(log_path, report_path);
    return 2;
  }
  return check_report(error) ? 0 : 1;
}

bool SessionFiles::open_log(std::string* error) {
  if (log_.path.empty() || log_.to_stdout) return true;
  std::string problem;
  log_.fd = platform::open_for_writing(log_.path, true, &problem);
  if (log_.fd < 0) *error = cannot_write(log_.path, problem);
  return log_.fd >= 0;
}

bool SessionFiles::check_report(std::string* error) {
  if (report_.path.empty() || report_.to_stdout) return true;
  std::string problem;
  if (platform::is_special_file(report_.path)) {
    // A device or pipe must not be replaced by a regular file, so it is opened now and the
    // descriptor is kept for the final write.
    report_.in_place = true;
    report_.fd = platform::open_for_writing(report_.path, false, &problem);
    if (report_.fd < 0) *error = cannot_write(report_.path, problem);
    return report_.fd >= 0;
  }
  platform::FileIdentity existing;
  if (platform::identity_of_path(report_.path, &existing)) {
    // Opened only to test permission: a rename asks for rights on the folder, not on the file it
    // replaces.
    const int fd = platform::open_for_writing(report_.path, false, &problem);
    if (fd < 0) {
      *error = cannot_write(report_.path, problem);
      return false;
    }
    platform::close_file(fd, &problem);
  }
  std::string temporary;
  // Tries the same step that writing the report will need, so a folder that refuses it shows up
  // before the session runs.
  const int probe = platform::create_temporary_beside(report_.path, &temporary, &problem);
  if (probe >= 0) {
    platform::close_file(probe, &problem);
    platform::remove_file(temporary);
    return true;
  }
  // A writable report in a folder that is not: written in place at the end.
  report_.in_place = platform::identity_of_path(report_.path, &existing);
  // Nothing exists to write in place, so problem still tells why the temporary could not be made.
  if (!report_.in_place) *error = cannot_write(report_.path, problem);
  return report_.in_place;
}

void SessionFiles::log(const std::string& line) {
  if (log_failed_ || (log_.fd < 0 && !log_.to_stdout)) return;
  std::string error;
  bool broken_pipe = false;
  if (write_to(log_.to_stdout ? kStandardOutput : log_.fd, line + "\n", log_.path, &error, &broken_pipe)) return;
  // For standard output there is no descriptor to clear, so this flag alone stops further lines.
  log_failed_ = true;
  if (broken_pipe)
    std::fprintf(stderr, "tastomat: the log stopped: nothing reads '%s' any more; the session goes on\n",
                 log_.path.c_str());
  else
    std::fprintf(stderr, "%s; the log stopped, the session goes on\n", error.c_str());
  close_log();
}

bool SessionFiles::report_takes_checkpoints() const {
  return !report_.path.empty() && !report_.to_stdout && !report_.in_place;
}

bool SessionFiles::checkpoint(const std::string& report, std::string* error) {
  // Targets that cannot be replaced whole count as success here, as they get the report only once,
  // from finish.
  return !report_takes_checkpoints() || write_file_whole(report_.path, report, error);
}

bool SessionFiles::finish(const std::string& report, std::string* error) {
  const bool report_ok = report_.path.empty() || write_report(report, error);
  std::string problem;
  const bool log_closed = log_.fd < 0 || platform::close_file(log_.fd, &problem);
  // Cleared even when closing failed, so the destructor does not close the same number again.
  log_.fd = -1;
  // A report error takes precedence over a log error, since *error holds one message.
  if (!log_closed && report_ok) *error = cannot_write(log_.path, problem);
  // The log's failure was already told on standard error when it happened, so the message is empty
  // though the result is false.
  if (log_failed_ && report_ok) error->clear();
  return report_ok && log_closed && !log_failed_;
}

bool SessionFiles::write_report(const std::string& text, std::string* error) {
  bool broken_pipe = false;
  if (report_.to_stdout) {
    // Text still in the stdio buffer would otherwise come out after the report, which bypasses
    // that buffer.
    std::fflush(stdout);
    return write_to(kStandardOutput, text, report_.path, error, &broken_pipe);
  }
  if (!report_.in_place) return write_file_whole(report_.path, text, error);
  std::string problem;
  // A special file is already open from the check; an ordinary file in an unwritable folder is
  // opened only here, so its old content lasts until the end.
  if (report_.fd < 0) report_.fd = platform::open_for_writing(report_.path, true, &problem);
  if (report_.fd < 0) {
    *error = cannot_write(report_.path, problem);
    return false;
  }
  const bool written = write_to(report_.fd, text, report_.path, error, &broken_pipe);
  const bool closed = platform::close_file(report_.fd, &problem);
  report_.fd = -1;
  if (written && !closed) *error = cannot_write(report_.path, problem);
  return written && closed;
}

bool SessionFiles::identity_of(const Output& output, platform::FileIdentity* identity) const {
  platform::FileIdentity ignored;
  if (identity == nullptr) identity = &ignored;
  if (output.to_stdout) return platform::identity_of_descriptor(kStandardOutput, identity);
  // An open descriptor is asked before the path, since the path may have come to name another
  // file.
  if (output.fd >= 0) return platform::identity_of_descriptor(output.fd, identity);
  return platform::identity_of_path(output.path, identity);
}

bool SessionFiles::same_file() const {
  platform::FileIdentity log_file, report_file;
  // A file without an identity, such as a report not yet made, matches nothing.
  return identity_of(log_, &log_file) && identity_of(report_, &report_file) && log_file == report_file;
}

void SessionFiles::close_log() {
  if (log_.fd < 0) return;
  std::string ignored;
  platform::close_file(log_.fd, &ignored);
  log_.fd = -1;
}
