/*
 * peakrss [-R] [-c] COMMAND [ARG...]: runs COMMAND with its standard output and error on the null
 * device and prints, in KiB, its own peak resident set (VmHWM) read at the moment it exits.
 * With -R the command runs without address-space randomisation: where the mappings fall
 * decides how many neighbouring file pages each page fault maps in, which moves the figure
 * by some 100 KiB from run to run; fixed addresses make two commands comparable.
 * With -c it prints instead the command's own CPU time in microseconds (the scheduler's
 * count, /proc/PID/schedstat), which the rusage of wait4 would give only with that of the
 * programs it started and reaped added in.
 * Only that one process is watched: the programs it starts are not traced, so unlike the
 * rusage of wait4 (the largest process of the whole tree) their memory never counts.
 * Exits 1 when the command cannot be run or traced, or when it does not exit with status 0.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

static void fail(const char *what) {
  fprintf(stderr, "peakrss: %s: %s\n", what, strerror(errno));
  exit(1);
}

static pid_t waitfor(pid_t pid, int *status) {
  pid_t r;
  while ((r = waitpid(pid, status, 0)) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  return r;
}

/* VmHWM of `pid` in KiB, or -1 when /proc does not show it. */
static long readhwm(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE *f = fopen(path, "re");
  if (f == NULL) return -1;
  char line[256];
  long kib = -1;
  while (fgets(line, sizeof line, f) != NULL) {
    if (strncmp(line, "VmHWM:", 6) == 0) {
      kib = strtol(line + 6, NULL, 10);
      break;
    }
  }
  fclose(f);
  return kib;
}

/* The CPU time `pid` has run for, in microseconds, or -1 when /proc does not show it. */
static long readcpu(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/schedstat", (int)pid);
  FILE *f = fopen(path, "re");
  if (f == NULL) return -1;
  unsigned long long ns;
  long us = fscanf(f, "%llu", &ns) == 1 ? (long)(ns / 1000) : -1;
  fclose(f);
  return us;
}

int main(int argc, char **argv) {
  int fixed = 0, cpu = 0;
  char **command = argc > 0 ? argv + 1 : argv; /* argv ends with a null pointer */
  for (; *command != NULL && (*command)[0] == '-'; ++command) {
    if (strcmp(*command, "-R") == 0) {
      fixed = 1;
    } else if (strcmp(*command, "-c") == 0) {
      cpu = 1;
    } else {
      break;
    }
  }
  if (*command == NULL) {
    fprintf(stderr, "usage: peakrss [-R] [-c] COMMAND [ARG...]\n");
    return 2;
  }
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(126);
    if (fixed && personality(ADDR_NO_RANDOMIZE) == -1) _exit(126);
    if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0) _exit(126);
    execvp(command[0], command);
    _exit(127);
  }

  int status;
  waitfor(pid, &status);
  if (!WIFSTOPPED(status)) {
    fprintf(stderr, "peakrss: %s did not start\n", command[0]);
    return 1;
  }
  /* Stopped after exec: from here on only the exit of this one process is of interest. */
  if (ptrace(PTRACE_SETOPTIONS, pid, NULL, (void *)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)) != 0)
    fail("PTRACE_SETOPTIONS");
  long kib = -1;
  int signal = 0;
  for (;;) {
    if (ptrace(PTRACE_CONT, pid, NULL, (void *)(long)signal) != 0) fail("PTRACE_CONT");
    waitfor(pid, &status);
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      kib = cpu ? readcpu(pid) : readhwm(pid);
    } else if (WIFSTOPPED(status)) {
      signal = WSTOPSIG(status); /* a signal meant for the command: deliver it */
    }
  }
  if (kib < 0) {
    fprintf(stderr, "peakrss: no %s for %s\n", cpu ? "schedstat" : "VmHWM", command[0]);
    return 1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "peakrss: %s did not exit with status 0\n", command[0]);
    return 1;
  }
  printf("%ld\n", kib);
  return 0;
}
