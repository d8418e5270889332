#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

namespace testsupport {

struct IsolatedRun {
  bool isolated = false;  // false when the namespaces could not be made (not root, no support)
  int exitStatus = -1;    // the child's exit status, -1 when it did not exit normally
  std::string output;     // everything the child wrote to standard output
};

// Makes the calling process root of a new user namespace in which it is itself (for a
// caller who is not root, so that it may make the other namespaces). Returns success.
inline bool BecomeRootOfOwnUserNamespace() {
  uid_t uid = geteuid();
  gid_t gid = getegid();
  if (unshare(CLONE_NEWUSER) != 0) return false;
  auto put = [](const char* path, const std::string& text) {
    FILE* file = std::fopen(path, "we");
    if (file == nullptr) return false;
    bool whole = std::fputs(text.c_str(), file) >= 0;
    return std::fclose(file) == 0 && whole;
  };
  return put("/proc/self/setgroups", "deny") &&
         put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
         put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// Runs `body` in a forked child inside new namespaces (`flags` for unshare, e.g. CLONE_NEWNS
// or CLONE_NEWNET) and captures its standard output; a caller who is not root gets a user
// namespace of its own around them. A new mount namespace is made private first, so mounts
// made by `body` never reach the host. The child ends with status 0 after `body` unless
// `body` ends it itself.
inline IsolatedRun RunIsolated(int flags, const std::function<void()>& body) {
  IsolatedRun run;
  int out[2];
  int ready[2];
  if (pipe(out) != 0 || pipe(ready) != 0) return run;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    close(ready[0]);
    if (geteuid() != 0 && !BecomeRootOfOwnUserNamespace()) _exit(125);
    if (unshare(flags) != 0) _exit(125);
    if ((flags & CLONE_NEWNS) != 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      _exit(125);
    }
    if (write(ready[1], "y", 1) != 1) _exit(125);
    close(ready[1]);
    dup2(out[1], STDOUT_FILENO);
    close(out[1]);
    body();
    _exit(0);
  }
  close(out[1]);
  close(ready[1]);
  char flag;
  run.isolated = pid > 0 && read(ready[0], &flag, 1) == 1;
  close(ready[0]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.exitStatus = WEXITSTATUS(status);
  }
  return run;
}

// Writes `text` to standard output unbuffered (for `body` to report what it found).
inline void Report(const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace testsupport
