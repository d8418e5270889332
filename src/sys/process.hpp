#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Runs the system's tools for the probes: no shell, standard input from the null device,
// standard output captured, standard error discarded, and a time limit so that a hung tool
// can never hang the banner.
namespace sys {

// How long one command may run before it is killed.
inline constexpr int kCommandTimeoutMs = 3000;

// Captured output beyond this many bytes is read and dropped, so a runaway tool cannot
// exhaust memory.
inline constexpr std::size_t kMaxCapturedBytes = std::size_t{128} << 20;

struct CommandResult {
  std::string output;     // standard output captured until the tool ended (or was killed)
  bool started = false;   // false when the program was not found or could not be started
  bool timedOut = false;  // true when the time limit ran out and the tool was killed
  int exitStatus = -1;    // exit status, or -1 when it did not exit normally
};

// Finds `name` like a shell: a name holding "/" is taken as it is; otherwise the absolute
// directories of PATH are searched in order (empty and relative elements are skipped, so
// nothing runs from the current directory by accident). Returns the empty text when not found.
std::string FindProgram(std::string_view name);

// Runs `program` with `args` (without the program name), waits for it at most `timeoutMs`
// milliseconds, and returns what it printed. Never reports failure other than in the result.
CommandResult RunCommand(std::string_view program, std::initializer_list<std::string_view> args,
                         int timeoutMs = kCommandTimeoutMs);

// The captured standard output of RunCommand with every "\n" removed.
std::string RunCommandOneLine(std::string_view program,
                              std::initializer_list<std::string_view> args);

}  // namespace sys
