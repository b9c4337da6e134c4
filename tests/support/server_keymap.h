// The X server's keyboard model and layout, changed with setxkbmap for a
// test and put back as they were when the test ends.
#ifndef TESTS_SUPPORT_SERVER_KEYMAP_H
#define TESTS_SUPPORT_SERVER_KEYMAP_H

#include <gtest/gtest.h>

#include <string>

namespace server_keymap {

// Sets the server's keymap; false with `error` set when setxkbmap fails or
// is missing.
bool set(const std::string& model, const std::string& layout, std::string* error);

// Notes the keymap when made and sets it again when destroyed.
class Kept {
 public:
  Kept();
  ~Kept();
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

  // False with `error()` set when the keymap could not be read.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  std::string model_, layout_, error_;
};

// A test that may change the keymap; it is put back when the test ends.
class KeymapTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(kept_.ok()) << kept_.error(); }

  static void set_keymap(const std::string& model, const std::string& layout) {
    std::string error;
    ASSERT_TRUE(set(model, layout, &error)) << error;
  }

 private:
  Kept kept_;
};

}  // namespace server_keymap

#endif
