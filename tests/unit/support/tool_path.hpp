#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace testsupport {

// A private directory of fake tools first on PATH (before the system's directories) for the
// duration of a test. OnlyFakeTools() drops the system's directories, so a tool without a
// fake is missing.
class ToolPathTest : public ::testing::Test {
 protected:
  void OnlyFakeTools() { setenv("PATH", tools_.path().c_str(), 1); }

  TempDir tools_;
  ScopedEnv path_{"PATH", tools_.path() + ":/usr/bin:/bin"};
};

}  // namespace testsupport
