// Output files as the session writes them: plain descriptors, the identity of
// a file whatever the path that names it, opening that never waits for a
// reader, and replacing a file in one step. posix/files.cpp and
// win32/files.cpp hold the two sides, files.cpp what they share.
#ifndef TASTOMAT_PLATFORM_FILES_H
#define TASTOMAT_PLATFORM_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// What makes a file itself: its device (volume) and its number on it. Two
// paths, links or descriptors are the same file exactly when these are equal.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && file == other.file;
  }
};

// The identity of an open descriptor, or of the file a path names (links
// followed). False when there is none (no such file, a console).
bool identity_of_descriptor(int fd, FileIdentity* identity);
bool identity_of_path(const std::string& path, FileIdentity* identity);

// Call first in main, before anything is opened: notes whether standard
// output (descriptor 1) is open and, where the system reuses the lowest free
// descriptor, puts the null device on standard descriptors that are closed,
// so that no file the program opens later takes their place.
void guard_standard_streams();

// Whether standard output was open at guard_standard_streams (on Windows:
// whether the program has one now).
bool standard_output_open();

// True when `path` names an existing file that is not a regular one (a
// FIFO, a terminal, a device): such files are written in place.
bool is_special_file(const std::string& path);

// Opens `path` for writing, creating it when missing and emptying it when
// `truncate`. Never waits for a reader: a FIFO nobody reads is refused.
// Returns the descriptor, or -1 with a short reason in *problem.
int open_for_writing(const std::string& path, bool truncate, std::string* problem);

// Creates a new, empty file in the folder of `path` (links followed) with a
// name of its own, given in *temporary, and the permissions `path` has or a
// new file would get. Returns its descriptor, or -1 with *problem.
int create_temporary_beside(const std::string& path, std::string* temporary, std::string* problem);

// Writes all of `size` bytes. False with *problem on an error; *broken_pipe
// tells when the reader of a pipe has gone.
bool write_all(int fd, const char* data, size_t size, std::string* problem, bool* broken_pipe);

// One write of up to `size` bytes, retried while a signal interrupts it: the
// bytes written, or 0, or -1 with errno set. Each side's own; write_all calls it.
int64_t write_some(int fd, const char* data, size_t size);

// Pushes the data to the disk and closes the descriptor; false with *problem.
bool close_file(int fd, std::string* problem);

// Puts the file `temporary` in the place of `path` in one step (links in
// `path` followed, so a link keeps pointing at the new report).
bool replace_file(const std::string& temporary, const std::string& path, std::string* problem);

void remove_file(const std::string& path);

}  // namespace platform

#endif
