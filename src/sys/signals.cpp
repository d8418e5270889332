#include "sys/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace sys {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

extern "C" void OnStopSignal(int signal) {
  int savedErrno = errno;
  for (std::atomic<pid_t>& slot : groups) {
    pid_t group = slot.load(std::memory_order_acquire);
    if (group > 0) ::kill(-group, SIGKILL);
  }
  for (TempSlot& slot : tempFiles) {
    if (slot.state.load(std::memory_order_acquire) == kLive) ::unlinkat(slot.dir, slot.path, 0);
  }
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
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  // While one stop signal is handled the others wait: the process ends in the first.
  stop.sa_mask = StopSignals();
  stop.sa_flags = SA_RESTART;
  for (int signal : kStopSignals) {
    // A signal the parent left ignored (nohup, a background job without job control) stays so.
    struct sigaction old {};
    ::sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &stop, nullptr);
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
