#include "sys/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "sys/clock.hpp"

namespace sys {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

// The signals whose action InstallSignalHandlers changed, one bit each; written before any
// tool starts.
std::atomic<std::uint64_t> changedSignals{0};

void MarkChanged(int signal) { changedSignals.fetch_or(std::uint64_t{1} << signal); }

// 0 marks a free slot.
std::atomic<pid_t> groups[kTrackedGroups];

// A temporary-file slot is free, being filled or emptied (the handler skips it), or live.
enum SlotState : int { kFree, kBusy, kLive };
struct TempSlot {
  std::atomic<int> state{kFree};
  int dir = AT_FDCWD;
  char path[kTrackedPathCapacity];
};
TempSlot tempFiles[kTrackedTempFiles];

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<std::uint64_t>::is_always_lock_free,
              "the handler and a starting tool may only touch lock-free atomics");

// Reaps the tracked leaders as they die, for at most kStopReapMs, so that none is left a
// zombie for init.
void ReapTrackedLeaders() {
  const std::int64_t deadline = NowMs() + kStopReapMs;
  for (;;) {
    bool waiting = false;
    for (std::atomic<pid_t>& slot : groups) {
      pid_t leader = slot.load(std::memory_order_acquire);
      if (leader <= 0) continue;
      // 0: still dying; the leader or an error (not our child): nothing more to wait for.
      if (::waitpid(leader, nullptr, WNOHANG) == 0) {
        waiting = true;
      } else {
        slot.store(0, std::memory_order_release);
      }
    }
    if (!waiting || NowMs() >= deadline) return;
    timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
}

extern "C" void OnStopSignal(int signal) {
  int savedErrno = errno;
  for (std::atomic<pid_t>& slot : groups) {
    pid_t group = slot.load(std::memory_order_acquire);
    if (group <= 0) continue;
    ::kill(-group, SIGKILL);
    // A leader that moved to another group is not reached through its old one.
    ::kill(group, SIGKILL);
  }
  for (TempSlot& slot : tempFiles) {
    if (slot.state.load(std::memory_order_acquire) == kLive) ::unlinkat(slot.dir, slot.path, 0);
  }
  ReapTrackedLeaders();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  // The signal is blocked while its handler runs: unblock it so the raise ends the process now.
  sigset_t self;
  ::sigemptyset(&self);
  ::sigaddset(&self, signal);
  ::sigprocmask(SIG_UNBLOCK, &self, nullptr);
  ::raise(signal);
  errno = savedErrno;
}

}  // namespace

sigset_t StopSignals() {
  sigset_t set;
  ::sigemptyset(&set);
  for (int signal : kStopSignals) ::sigaddset(&set, signal);
  return set;
}

StopSignalsBlocked::StopSignalsBlocked() {
  sigset_t set = StopSignals();
  ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

StopSignalsBlocked::~StopSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void InstallSignalHandlers() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  for (int signal : kIgnoredSignals) {
    ::sigaction(signal, &ignore, nullptr);
    MarkChanged(signal);
  }

  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  // While one stop signal is handled the others wait: the process ends in the first.
  stop.sa_mask = StopSignals();
  stop.sa_flags = SA_RESTART;
  // Blocked meanwhile, a stop signal can't reach the handler of one that stays ignored.
  StopSignalsBlocked blocked;
  for (int signal : kStopSignals) {
    struct sigaction old {};
    ::sigaction(signal, &stop, &old);
    if (old.sa_handler == SIG_IGN) {
      // Left ignored by the parent (nohup, a background job without job control): it stays
      // so, and one already pending is discarded.
      ::sigaction(signal, &old, nullptr);
      continue;
    }
    MarkChanged(signal);
  }
}

void DefaultChangedSignals() {
  std::uint64_t changed = changedSignals.load();
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigemptyset(&standard.sa_mask);
  for (int signal = 1; changed != 0; ++signal) {
    if ((changed & (std::uint64_t{1} << signal)) == 0) continue;
    ::sigaction(signal, &standard, nullptr);
    changed &= ~(std::uint64_t{1} << signal);
  }
}

bool TrackProcessGroup(pid_t group) {
  if (group <= 0) return false;
  for (std::atomic<pid_t>& slot : groups) {
    pid_t expected = 0;
    if (slot.compare_exchange_strong(expected, group, std::memory_order_acq_rel)) return true;
  }
  return false;
}

void UntrackProcessGroup(pid_t group) {
  if (group <= 0) return;
  for (std::atomic<pid_t>& slot : groups) {
    pid_t expected = group;
    if (slot.compare_exchange_strong(expected, 0, std::memory_order_acq_rel)) return;
  }
}

bool TrackTempFile(int dir, const char* path) {
  std::size_t length = std::strlen(path);
  if (length >= kTrackedPathCapacity) return false;
  for (TempSlot& slot : tempFiles) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kBusy, std::memory_order_acq_rel)) continue;
    slot.dir = dir;
    std::memcpy(slot.path, path, length + 1);
    slot.state.store(kLive, std::memory_order_release);
    return true;
  }
  return false;
}

void UntrackTempFile(int dir, const char* path) {
  for (TempSlot& slot : tempFiles) {
    if (slot.state.load(std::memory_order_acquire) != kLive) continue;
    if (slot.dir != dir || std::strcmp(slot.path, path) != 0) continue;
    int expected = kLive;
    if (slot.state.compare_exchange_strong(expected, kBusy, std::memory_order_acq_rel)) {
      slot.state.store(kFree, std::memory_order_release);
      return;
    }
  }
}

}  // namespace sys
