// Opening input event nodes: a FIFO stands in for a device, anything else
// that is not one is refused with one line, and the line for a node the user
// may not read says how to be given access.
#include "platform/linux/evdev_device.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace {

class EvdevDeviceTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  scratch::Dir dir_{"evdev-test"};
};

TEST_F(EvdevDeviceTest, AFifoOpensWithoutAWriterAndWithoutAName) {
  const std::string fifo = dir_.path("event0");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  platform::EvdevDevice device;
  std::string problem;
  ASSERT_TRUE(platform::open_evdev_device(fifo, &device, &problem)) << problem;
  EXPECT_GE(device.fd, 0);
  EXPECT_EQ(device.path, fifo);
  EXPECT_EQ(device.name, "");
  close(device.fd);
}

TEST_F(EvdevDeviceTest, WhatIsNoDeviceIsRefusedWithOneLine) {
  const std::string file = dir_.path("plain");
  std::ofstream(file) << "not events";
  struct Case {
    std::string path;
    std::string line;
  };
  const Case cases[] = {
      {file, file + " is not an input event device"},
      {"/dev/null", "/dev/null is not an input event device"},
      {dir_.path("missing"), "cannot read " + dir_.path("missing") + ": No such file or directory"},
  };
  for (const Case& c : cases) {
    platform::EvdevDevice device;
    std::string problem;
    EXPECT_FALSE(platform::open_evdev_device(c.path, &device, &problem));
    EXPECT_EQ(problem, c.line);
    EXPECT_EQ(device.fd, -1);
  }
}

TEST_F(EvdevDeviceTest, ADeniedReadSaysHowToGetAccess) {
  for (const int error : {EACCES, EPERM}) {
    const std::string line = platform::open_problem("/dev/input/event3", error);
    EXPECT_EQ(line.rfind("cannot read /dev/input/event3: ", 0), 0u) << line;
    EXPECT_NE(line.find("'input' group"), std::string::npos) << line;
    EXPECT_NE(line.find("udev rule"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
  EXPECT_EQ(platform::open_problem("x", ENOENT).find("group"), std::string::npos);
}

TEST_F(EvdevDeviceTest, AutoFindsNoKeyboardAmongOtherNodes) {
  ASSERT_EQ(mkfifo(dir_.path("event0").c_str(), 0600), 0);
  std::ofstream(dir_.path("event1")) << "x";
  std::vector<platform::EvdevDevice> devices;
  std::string problem;
  EXPECT_FALSE(platform::open_keyboard_devices(dir_.str(), &devices, &problem));
  EXPECT_TRUE(devices.empty());
  EXPECT_EQ(problem, "no keyboard found in " + dir_.str());
  EXPECT_FALSE(platform::open_keyboard_devices(dir_.path("none"), &devices, &problem));
}

}  // namespace
