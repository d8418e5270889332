// glimmerpaw-peak FILE COMMAND [ARG...]: runs COMMAND, writes the peak resident set of it and
// the programs it waited for (wait4's ru_maxrss, KiB) and its wall time (ms) to FILE, and
// ends as COMMAND ended.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: glimmerpaw-peak FILE COMMAND [ARG...]\n");
    return 2;
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child < 0) return 125;
  if (child == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
  }
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &end);
  long long ms = (end.tv_sec - start.tv_sec) * 1000LL + (end.tv_nsec - start.tv_nsec) / 1000000;
  if (FILE* out = std::fopen(argv[1], "w")) {
    std::fprintf(out, "%ld %lld\n", usage.ru_maxrss, ms);
    std::fclose(out);
  }
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
