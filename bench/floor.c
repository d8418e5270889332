/*
 * The least work a default banner cannot avoid, done as plainly as C allows: the commands of
 * the default layout (whoami, the shell's --version, and wmctrl -m when DISPLAY is set and
 * not empty), each with its output read to the end, the host name from the uname system call,
 * and the files the default run reads, in the order it reads them. Nothing is parsed or
 * printed. By default the commands run one after the other; with --overlap they all start at
 * once, the slowest first (wmctrl, the shell, whoami), and are then read and reaped in layout
 * order. Exits 1 when a file that the run needs cannot be read or a command cannot be started
 * for another reason than being absent, so a broken set-up never looks fast.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static void fail(const char *what, const char *name, int error) {
  fprintf(stderr, "floor: %s %s: %s\n", what, name, strerror(error));
  exit(1);
}

/* Reads `fd` to its end; a read error ends the driver. */
static void drain(int fd, const char *name) {
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n == 0) return;
    if (errno != EINTR) fail("read", name, errno);
  }
}

/* A started command: its pid and the read end of its output (pid 0: not started). */
struct started {
  pid_t pid;
  int out;
  const char *name;
};

/* Starts argv (looked up in PATH) with stdin and stderr on the null device and stdout into a
 * pipe. A program that is not there is passed over, as the banner does. */
static struct started start(char *const argv[]) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) fail("pipe", argv[0], errno);
  posix_spawn_file_actions_t actions;
  int error = posix_spawn_file_actions_init(&actions);
  if (error == 0) error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  if (error == 0) error = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (error != 0) fail("prepare", argv[0], error);
  struct started s = {0, fds[0], argv[0]};
  error = posix_spawnp(&s.pid, argv[0], &actions, NULL, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (close(fds[1]) != 0) fail("close", argv[0], errno);
  if (error != 0) {
    if (error != ENOENT) fail("spawn", argv[0], error);
    s.pid = 0;
  }
  return s;
}

/* Reads a started command's output to the end and reaps it. */
static void finish(struct started s) {
  if (s.pid != 0) {
    drain(s.out, s.name);
    int status;
    while (waitpid(s.pid, &status, 0) < 0) {
      if (errno != EINTR) fail("wait", s.name, errno);
    }
  }
  if (close(s.out) != 0) fail("close", s.name, errno);
}

/* Reads the whole file, or with `once` a single read of at most 1024 bytes (all the memory
 * probe takes). */
static void readfile(const char *path, int once) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open", path, errno);
  if (once) {
    char buffer[1024];
    if (read(fd, buffer, sizeof buffer) < 0) fail("read", path, errno);
  } else {
    drain(fd, path);
  }
  if (close(fd) != 0) fail("close", path, errno);
}

static void readconfig(const char *home, const char *name) {
  char path[4096];
  int n = snprintf(path, sizeof path, "%s/.config/glimmerpaw/%s", home, name);
  if (n < 0 || (size_t)n >= sizeof path) fail("path", name, ENAMETOOLONG);
  readfile(path, 0);
}

int main(int argc, char **argv) {
  const char *home = getenv("HOME");
  const char *shell = getenv("SHELL");
  const char *display = getenv("DISPLAY");
  if (home == NULL) home = "";
  int overlap = argc > 1 && strcmp(argv[1], "--overlap") == 0;
  int has_shell = shell != NULL && *shell != '\0';
  int has_display = display != NULL && *display != '\0';
  char *const whoami[] = {"whoami", NULL};
  char *const version[] = {(char *)shell, "--version", NULL};
  char *const wmctrl[] = {"wmctrl", "-m", NULL};
  struct started tool[3];
  struct utsname names;

  readconfig(home, "colors");
  readfile("/etc/os-release", 0); /* ID, for the logo */
  readconfig(home, "conf");
  if (overlap) {
    if (has_display) tool[2] = start(wmctrl);
    if (has_shell) tool[1] = start(version);
    tool[0] = start(whoami);
  }
  finish(overlap ? tool[0] : start(whoami));
  if (uname(&names) != 0) fail("uname", "", errno);
  readfile("/proc/uptime", 0);
  if (has_shell) finish(overlap ? tool[1] : start(version));
  readfile("/etc/os-release", 0); /* PRETTY_NAME */
  if (has_display) finish(overlap ? tool[2] : start(wmctrl));
  readfile("/proc/meminfo", 1); /* used memory */
  readfile("/proc/meminfo", 1); /* total memory */
  return 0;
}
