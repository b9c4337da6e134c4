// A test's own folder under /tmp and the reading of the files the program
// under test writes there. The folder is made with the object (ok() is false
// when it could not be) and removed, with all it holds, when the object goes.
// read_file and read_lines give a file whole or line by line, nothing when it
// cannot be read. Header-only, without gtest.
#ifndef TESTS_SUPPORT_SCRATCH_DIR_H
#define TESTS_SUPPORT_SCRATCH_DIR_H

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace scratch {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file's lines without their "\n".
inline std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Dir {
 public:
  // The folder "/tmp/<prefix>-XXXXXX", the X made unique.
  explicit Dir(const std::string& prefix) : dir_("/tmp/" + prefix + "-XXXXXX") {
    if (mkdtemp(&dir_[0]) == nullptr) dir_.clear();
  }
  ~Dir() {
    std::error_code ignored;
    if (ok()) std::filesystem::remove_all(dir_, ignored);
  }
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;

  bool ok() const { return !dir_.empty(); }
  const std::string& str() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string read(const std::string& name) const { return read_file(path(name)); }

 private:
  std::string dir_;
};

}  // namespace scratch

#endif
