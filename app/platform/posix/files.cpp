// Output files on POSIX systems: identities from stat, FIFOs opened without
// blocking, temporary files made with mkstemp and put in place with rename.
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Holds what guard_standard_streams found at descriptor 1. It must be remembered, because
// afterwards /dev/null may sit there and a fresh check would say open.
bool output_was_open = true;

// Inode numbers repeat between file systems, so a file is identified only by device and inode
// together.
FileIdentity identity_from(const struct stat& status) {
  FileIdentity identity;
  identity.device = static_cast<uint64_t>(status.st_dev);
  identity.file = static_cast<uint64_t>(status.st_ino);
  return identity;
}

std::string reason(int error) { return std::strerror(error); }

// The path with its links resolved; for a missing file its resolved folder
// and its own name.
std::string resolved(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer) != nullptr) return buffer;
  const size_t slash = path.rfind('/');
  // "out.txt" gives folder "." and name "out.txt"; "/out.txt" gives "/", where substr(0, 0) would
  // be empty.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (realpath(folder.c_str(), buffer) == nullptr) return path;
  // The root already ends in a slash, so none is added there.
  return std::string(buffer) + (std::strcmp(buffer, "/") == 0 ? "" : "/") + name;
}

// The permissions of a new file: 0666 less the umask, or those of `path`.
mode_t mode_for(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return status.st_mode & 07777;
  // umask can be read only by setting it, so it is put straight back. A mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool identity_of_descriptor(int fd, FileIdentity* identity) {
  struct stat status;
  if (fstat(fd, &status) != 0) return false;
  *identity = identity_from(status);
  return true;
}

bool identity_of_path(const std::string& path, FileIdentity* identity) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return false;
  *identity = identity_from(status);
  return true;
}

void guard_standard_streams() {
  output_was_open = fcntl(STDOUT_FILENO, F_GETFD) != -1;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open takes the lowest free number, and those below fd are filled by now, so it normally
    // lands on fd itself. Otherwise a file opened later could become descriptor 1 or 2 and receive
    // the program's messages.
    const int null_device = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null_device >= 0 && null_device != fd) close(null_device);  // fd was taken meanwhile
  }
}

bool standard_output_open() { return output_was_open; }

bool is_special_file(const std::string& path) {
  struct stat status;
  // stat follows links, so a link to a FIFO counts; a missing path does not.
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

int open_for_writing(const std::string& path, bool truncate, std::string* problem) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0666);
  if (fd < 0) {
    *problem = errno == ENXIO ? "it is a FIFO no process is reading" : reason(errno);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // writes wait for a slow reader
  return fd;
}

int create_temporary_beside(const std::string& path, std::string* temporary, std::string* problem) {
  // Placing the temporary beside the link's target keeps both on one file system, which rename
  // requires.
  const std::string target = resolved(path);
  const size_t slash = target.rfind('/');
  // "/tmp/out.txt" becomes "/tmp/.out.txt.XXXXXX". Without a slash, npos + 1 wraps to 0 and the
  // folder part is empty.
  std::string name = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
  const int fd = mkostemp(&name[0], O_CLOEXEC);
  if (fd < 0) {
    *problem = reason(errno);
    return -1;
  }
  // mkostemp creates the file as 0600, whatever the target allows.
  fchmod(fd, mode_for(target));
  *temporary = name;
  return fd;
}

// May write fewer than `size` bytes, so the caller continues from the returned count; -1 leaves
// the cause in errno.
int64_t write_some(int fd, const char* data, size_t size) {
  ssize_t written;
  do {
    written = write(fd, data, size);
  } while (written < 0 && errno == EINTR);
  return written;
}

bool close_file(int fd, std::string* problem) {
  const bool synced = fsync(fd) == 0 || errno == EINVAL || errno == EROFS;  // pipes and terminals do not sync
  // Saved because close can overwrite errno; a sync failure is reported ahead of a close failure.
  const int sync_error = errno;
  const bool closed = close(fd) == 0 || errno == EINTR;
  if (!synced || !closed) *problem = reason(synced ? errno : sync_error);
  return synced && closed;
}

bool replace_file(const std::string& temporary, const std::string& path, std::string* problem) {
  // Resolving again replaces the link's target and keeps the link.
  if (rename(temporary.c_str(), resolved(path).c_str()) == 0) return true;
  *problem = reason(errno);
  return false;
}

void remove_file(const std::string& path) { unlink(path.c_str()); }

}  // namespace platform
