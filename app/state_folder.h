// Where a session keeps its report when it was given no --report: the
// user's state folder, $XDG_STATE_HOME/tastomat (an absolute XDG_STATE_HOME
// only), else ~/.local/state/tastomat; on Windows %LOCALAPPDATA%\Tastomat.
// Each report gets a name of its own with the date and time.
#ifndef TASTOMAT_STATE_FOLDER_H
#define TASTOMAT_STATE_FOLDER_H

#include <ctime>
#include <string>

// The folder from the environment as `lookup` gives it (null for a variable
// that is not set), the Windows way or the other; empty when there is none.
using EnvironmentLookup = const char* (*)(const char* name);
std::string state_folder(bool windows, EnvironmentLookup lookup);

// The file name of a report kept at `when` (local time): a second report in
// the same second gets "-2", "-3"... from `attempt` 2 on.
std::string kept_report_name(const std::tm& when, int attempt);

// Creates the folder for this system and finds a name there that no file has
// yet; the path, or empty with a one-line message in *error.
std::string new_kept_report_path(std::string* error);

#endif
