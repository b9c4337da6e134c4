// Text output of a GUI program on Windows: started from a console without
// redirection, it has no standard output, so it borrows the console of the
// program that started it (cmd.exe, PowerShell). Redirected output is kept.
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>

namespace platform {

void use_parent_console() {
  const bool has_output = GetStdHandle(STD_OUTPUT_HANDLE) != nullptr;
  const bool has_errors = GetStdHandle(STD_ERROR_HANDLE) != nullptr;
  if ((has_output && has_errors) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!has_output) std::freopen("CONOUT$", "w", stdout);
  if (!has_errors) std::freopen("CONOUT$", "w", stderr);
}

}  // namespace platform
