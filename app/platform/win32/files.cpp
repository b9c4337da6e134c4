// Output files on Windows: identities from the volume serial number and the
// file index, C runtime descriptors, and MoveFileEx to put a file in place.
#include "platform/files.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace platform {
namespace {

bool identity_of_handle(HANDLE handle, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return false;
  identity->device = info.dwVolumeSerialNumber;
  identity->file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

std::string reason(int error) { return std::strerror(error); }

std::string system_reason() {
  char text[256] = "";
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                 sizeof text, nullptr);
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

}  // namespace

bool identity_of_descriptor(int fd, FileIdentity* identity) {
  return identity_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), identity);
}

bool identity_of_path(const std::string& path, FileIdentity* identity) {
  const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool found = identity_of_handle(handle, identity);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return found;
}

void guard_standard_streams() {}

bool standard_output_open() {
  const intptr_t handle = _get_osfhandle(1);
  return handle != -1 && handle != -2;
}

bool is_special_file(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Devices such as NUL and CON have no attributes but open all the same.
  const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool device = GetFileType(handle) != FILE_TYPE_DISK;
  CloseHandle(handle);
  return device;
}

int open_for_writing(const std::string& path, bool truncate, std::string* problem) {
  const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT | (truncate ? _O_TRUNC : 0),
                       _S_IREAD | _S_IWRITE);
  if (fd < 0) *problem = reason(errno);
  return fd;
}

int create_temporary_beside(const std::string& path, std::string* temporary, std::string* problem) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string name = path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(attempt) + ".tmp";
    const int fd = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                         _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      *temporary = name;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  *problem = reason(errno);
  return -1;
}

// At most 1 GiB a call: _write takes an unsigned count and returns an int.
int64_t write_some(int fd, const char* data, size_t size) {
  return _write(fd, data, size > 1u << 30 ? 1u << 30 : static_cast<unsigned>(size));
}

bool close_file(int fd, std::string* problem) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (GetFileType(handle) == FILE_TYPE_DISK) FlushFileBuffers(handle);
  if (_close(fd) == 0) return true;
  *problem = reason(errno);
  return false;
}

bool replace_file(const std::string& temporary, const std::string& path, std::string* problem) {
  if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  *problem = system_reason();
  return false;
}

void remove_file(const std::string& path) { DeleteFileA(path.c_str()); }

}  // namespace platform
