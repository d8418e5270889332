#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <csignal>

// What the run does when it is told to stop: the tools it is running and the temporary files
// it has made are tracked here, so an interrupt, a hang-up or a termination request kills the
// former and removes the latter before the process ends with the usual status for the signal.
// The registries are fixed arrays changed with atomic operations only, so the handler can read
// them at any moment without locks or allocation.
namespace sys {

// How many tool process groups and temporary files can be tracked at a time.
inline constexpr int kTrackedGroups = 64;
inline constexpr int kTrackedTempFiles = 8;

// The longest temporary-file path that can be tracked, terminating NUL included.
inline constexpr std::size_t kTrackedPathCapacity = 4096;

// How long a stop signal waits, in all, for the killed tools to be reaped.
inline constexpr int kStopReapMs = 100;

// Ignores SIGPIPE (write errors are ignored instead) and SIGXFSZ (a file-size limit then
// fails the write with EFBIG). On SIGINT, SIGTERM, SIGHUP or SIGQUIT: sends SIGKILL to every
// tracked process group and its leader, removes every tracked temporary file, reaps the
// leaders (at most kStopReapMs in all), restores the default action and raises the signal
// again, so the parent sees the usual 128+n.
void InstallSignalHandlers();

// Gives back the default action to every signal InstallSignalHandlers changed, and to no
// other: a signal our parent left ignored stays so. Async-signal-safe, for a new tool
// between its start and its exec.
void DefaultChangedSignals();

// The four signals the handler acts on, for blocking them around a change that must not be
// cut in two (creating a temporary file and tracking it, starting a tool and tracking it).
sigset_t StopSignals();

// Blocks the four stop signals for its lifetime and restores the previous mask after.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked();
  ~StopSignalsBlocked();
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Adds a running tool's process group (its leader's pid, > 0); false when every slot is taken.
bool TrackProcessGroup(pid_t group);

// Forgets a process group; call it before reaping the group's leader, so the handler never
// signals a group id that may already have been reused.
void UntrackProcessGroup(pid_t group);

// Adds a temporary file of ours, `name` relative to the folder descriptor `dir` (AT_FDCWD for
// a path; the name is copied, the descriptor must stay open while it is tracked); false when
// the name is too long or every slot is taken, in which case the caller should not leave the
// file named.
bool TrackTempFile(int dir, const char* name);
inline bool TrackTempFile(const char* path) { return TrackTempFile(AT_FDCWD, path); }

// Forgets a temporary file (after it was renamed, linked or removed).
void UntrackTempFile(int dir, const char* name);
inline void UntrackTempFile(const char* path) { UntrackTempFile(AT_FDCWD, path); }

}  // namespace sys
