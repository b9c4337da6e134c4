// What both sides of output files share: writing a buffer whole, call by call
// through the side's write_some (posix/files.cpp, win32/files.cpp).
#include "platform/files.h"

#include <cerrno>
#include <cstring>

namespace platform {

bool write_all(int fd, const char* data, size_t size, std::string* problem, bool* broken_pipe) {
  *broken_pipe = false;
  while (size > 0) {
    const int64_t written = write_some(fd, data, size);
    if (written <= 0) {
      *broken_pipe = written < 0 && errno == EPIPE;
      *problem = written < 0 ? std::strerror(errno) : "nothing could be written";
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace platform
