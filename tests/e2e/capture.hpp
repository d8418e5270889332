#pragma once

#include <chrono>
#include <string>
#include <vector>

// Starts a program with a given environment and collects what it writes, within a time limit.
namespace e2e {

struct Captured {
  std::string out;     // standard output, or both streams when merged
  std::string err;     // standard error (empty when merged)
  int status = -1;     // exit status, -1 when it did not exit normally
  int signal = 0;      // the signal that ended it, or 0
  bool timedOut = false;
  std::string problem;  // why it could not be started, empty when it ran
};

// Runs argv[0] (a path) with `argv` and exactly `env`, standard input from `inputPath`, in a
// process group of its own. When it has not ended after `timeout` the group is killed. Once
// it has ended, any process it left in its group is killed too, so none can hold the pipes.
Captured Capture(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& inputPath, bool merged, std::chrono::milliseconds timeout);

}  // namespace e2e
