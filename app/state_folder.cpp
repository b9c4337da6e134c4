// The state folder and the names of the reports kept there.
#include "state_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Null and empty strings count as not absolute, so a variable that is unset and one set to nothing
// are treated alike. For Windows, "C:\x" and "\x" pass while "C:x" does not.
bool absolute_path(const char* path, bool windows) {
  if (path == nullptr || *path == '\0') return false;
  if (!windows) return path[0] == '/';
  // The tests run left to right and stop early, so a one-character string is read no further than
  // its terminator at path[1].
  return path[0] == '\\' || (path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
}

}  // namespace

std::string state_folder(bool windows, EnvironmentLookup lookup) {
  if (windows) {
    const char* local = lookup("LOCALAPPDATA");
    return absolute_path(local, true) ? std::string(local) + "\\Tastomat" : std::string();
  }
  const char* state = lookup("XDG_STATE_HOME");
  if (absolute_path(state, false)) return std::string(state) + "/tastomat";
  const char* home = lookup("HOME");
  return absolute_path(home, false) ? std::string(home) + "/.local/state/tastomat" : std::string();
}

std::string kept_report_name(const std::tm& when, int attempt) {
  char stamp[32];
  // The time part has no colons, which Windows forbids in file names. With a four-digit year it
  // takes 17 characters and a terminator, well within the buffer.
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &when);
  std::string name = std::string("session-") + stamp;
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name + ".json";
}

std::string new_kept_report_path(std::string* error) {
#ifdef _WIN32
  const bool windows = true;
#else
  const bool windows = false;
#endif
  // The lambda bridges a type difference: std::getenv returns a plain char*, so it cannot itself
  // be passed as an EnvironmentLookup.
  const std::string folder = state_folder(windows, [](const char* name) -> const char* { return std::getenv(name); });
  if (folder.empty()) {
    *error = windows ? "tastomat: LOCALAPPDATA is not set: the report is not kept"
                     : "tastomat: neither XDG_STATE_HOME nor HOME is set: the report is not kept";
    return std::string();
  }
  std::error_code failure;
  const std::filesystem::path path = std::filesystem::u8path(folder);
  // Missing parent folders are made too, and a folder that already exists is no failure.
  std::filesystem::create_directories(path, failure);
  if (failure) {
    *error = "tastomat: cannot make the folder '" + folder + "': " + failure.message();
    return std::string();
  }
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  // Copied at once because std::localtime returns a pointer to storage that later calls may
  // overwrite.
  const std::tm when = local != nullptr ? *local : std::tm{};
  for (int attempt = 1; attempt < 1000; ++attempt) {
    const std::string name = kept_report_name(when, attempt);
    if (!std::filesystem::exists(path / name, failure)) return folder + (windows ? "\\" : "/") + name;
  }
  *error = "tastomat: no free report name in '" + folder + "'";
  return std::string();
}
