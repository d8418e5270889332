#pragma once

#include <sys/types.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Runs the system's tools for the probes: no shell, standard input from the null device,
// standard output captured, standard error discarded, and limits so that a hung or runaway
// tool can never hang or bloat the banner. Several tools may run at once (ToolBatch); each
// has its own limits, counted from its own start.
namespace sys {

// How long one command may run before it is killed.
inline constexpr int kCommandTimeoutMs = 3000;

// The most output kept of one tool: on reaching it the tool's process group is killed and
// these bytes are its output.
inline constexpr std::size_t kMaxCapturedBytes = std::size_t{1} << 20;

// The most tools of one batch started and not yet taken.
inline constexpr std::size_t kMaxToolsInFlight = 8;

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

// Tools started together and collected one by one. Add queues a tool and starts it at once
// while fewer than kMaxToolsInFlight of the batch are started and not yet taken; the others
// start, in the order added, as earlier ones are taken. A tool that finds no free descriptor
// for its pipe waits, queued, until an earlier one has ended. While Take waits for one tool,
// every running tool's output is read, so none stalls on a full pipe, and each is stopped at
// its own limits. When a tool ends, whatever it left running in its process group is killed.
// Each tool is killed by the kernel if the banner dies first (SIGKILL included). Destroying
// the batch kills and reaps every tool still running: nothing outlives it.
class ToolBatch {
 public:
  explicit ToolBatch(int timeoutMs = kCommandTimeoutMs);
  ~ToolBatch();
  ToolBatch(const ToolBatch&) = delete;
  ToolBatch& operator=(const ToolBatch&) = delete;

  // Queues `program` with `args` (without the program name); returns its ticket for Take.
  std::size_t Add(std::string_view program, std::span<const std::string> args);

  // Waits for the tool of `ticket` to end and returns its result (once per ticket; a second
  // Take of the same ticket gives an empty result).
  CommandResult Take(std::size_t ticket);

 private:
  struct Tool;
  struct Watch;
  enum class Start { Started, Failed, NoDescriptors };
  void StartQueued();
  bool StartNext(bool mayWait);
  Start TryStart(Tool& tool, bool alone);
  void Pump(Tool& awaited);
  bool Step();
  int CollectPolls();
  void ReadReadyPipes();
  void FinishEndedTools();
  void Finish(Tool& tool, bool kill);
  bool AnyRunning() const;

  int timeoutMs_;
  pid_t self_;  // the tools' parent, which each checks it still has before its exec
  std::vector<Tool> tools_;
  std::vector<Watch> watches_;  // what the current Step polls, one entry per descriptor
  std::size_t nextToStart_ = 0;
  std::size_t inFlight_ = 0;
};

// Runs `program` with `args` (without the program name) as a batch of one, waits for it at
// most `timeoutMs` milliseconds, and returns what it printed. Never reports failure other
// than in the result.
CommandResult RunCommand(std::string_view program, std::span<const std::string> args,
                         int timeoutMs = kCommandTimeoutMs);

}  // namespace sys
