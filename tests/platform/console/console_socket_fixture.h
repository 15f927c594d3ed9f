// A console socket of the door in a fresh folder of its own, closed and
// removed after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/console/console_socket.h"
#include "platform/video.h"

namespace vantra {

class ConsoleSocketFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vxcons-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    dir_ = root_ + "/c";  // the door makes this one itself
    ResetVideo();
  }
  void TearDown() override {
    door_.Close("test over");
    std::system(("rm -rf '" + root_ + "'").c_str());
  }

  std::string root_, dir_;
  ConsoleSocket door_;
};

}  // namespace vantra
