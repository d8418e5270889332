/*
 * Runs a command with its standard output and error on a new pseudo-terminal, as a terminal
 * emulator would, and reads everything it writes as fast as it comes, so that the command's
 * cost of writing to a terminal is timed and nothing else. The terminal keeps its default
 * settings (output processing on, as in a shell's terminal). Exits with the command's status,
 * 1 when the terminal can't be made or the command can't be started.
 *   ptyrun PROGRAM [ARG]...
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: ptyrun PROGRAM [ARG]...\n");
    return 1;
  }
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    perror("ptyrun: pseudo-terminal");
    return 1;
  }
  const char *name = ptsname(master);
  int slave = name == NULL ? -1 : open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) {
    perror("ptyrun: opening the terminal");
    return 1;
  }
  struct winsize size = {.ws_row = 50, .ws_col = 160};
  ioctl(slave, TIOCSWINSZ, &size);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  pid_t pid;
  int error = posix_spawnp(&pid, argv[1], &actions, NULL, argv + 1, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  if (error != 0) {
    fprintf(stderr, "ptyrun: %s: %s\n", argv[1], strerror(error));
    return 1;
  }
  /* Once the last writer has closed the terminal, reading fails with EIO. */
  static char buffer[1 << 16];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
