// glimmerpaw-sandbox: runs one program in a private mount namespace, with fixture files and
// directories laid over system paths, so that end-to-end tests control everything the program
// reads and never see or change the real configuration of whoever runs them.
//
//   glimmerpaw-sandbox [OPTION]... -- PROGRAM [ARG]...
//
//   --bind SRC DST     bind SRC (file or directory) over DST; when DST is missing or of the
//                      other kind, its parent is mirrored (see below) and a mount point made
//   --hide PATH        make PATH absent (its parent directory is mirrored without it)
//   --tmpfs DIR        an empty tmpfs over DIR
//   --shadow DIR       a tmpfs over DIR that starts as a copy of DIR and whose contents replace
//                      DIR's when the program has ended (a size-limited directory to read back)
//   --tmpfs-size SIZE  size limit of the following --tmpfs and --shadow mounts (e.g. 16k)
//   --uid N, --gid N   run the program as this user and group (gid defaults to the uid)
//   --umask OCTAL      the program's umask
//   --chdir DIR        the program's working directory, entered after mounting
//   --netns            a private network namespace (only the loopback interface, down)
//   --hostname NAME    a private UTS namespace whose host name is NAME (any bytes but NUL)
//
// Options take effect in the order given. Mirroring a directory covers it with a tmpfs that
// holds the same entries (bind mounts of the originals, copies of symbolic links), so single
// entries can then be removed or replaced without touching the real one.
//
// PROGRAM is run with the environment the sandbox was given. Exit status: the program's (a
// program killed by a signal kills the sandbox with the same signal); 77 when mount namespaces
// are not available here; 125 when setting up failed; 126 or 127 when PROGRAM can't be run.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kUnavailable = 77;
constexpr int kSetupFailed = 125;
constexpr int kCannotExecute = 126;
constexpr int kNotFound = 127;

[[noreturn]] void Fail(int status, const std::string& what, int error = 0) {
  if (error != 0) {
    std::fprintf(stderr, "glimmerpaw-sandbox: %s: %s\n", what.c_str(), std::strerror(error));
  } else {
    std::fprintf(stderr, "glimmerpaw-sandbox: %s\n", what.c_str());
  }
  std::exit(status);
}

[[noreturn]] void Usage(const std::string& problem) {
  Fail(kSetupFailed, problem + " (usage: glimmerpaw-sandbox [OPTION]... -- PROGRAM [ARG]...)");
}

enum class StepKind { Bind, Hide, Tmpfs, Shadow };

struct Step {
  StepKind kind;
  std::string first;   // SRC, PATH or DIR
  std::string second;  // DST for --bind
  std::string size;    // tmpfs size limit, empty for none
};

struct Options {
  std::vector<Step> steps;
  std::optional<uid_t> uid;
  std::optional<gid_t> gid;
  std::optional<mode_t> umask;
  std::string chdir;
  bool netns = false;
  std::optional<std::string> hostname;
  std::vector<char*> command;  // PROGRAM and its arguments, null-terminated
};

unsigned long ParseNumber(std::string_view option, const char* text, int base) {
  errno = 0;
  char* end = nullptr;
  unsigned long value = std::strtoul(text, &end, base);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-') {
    Usage(std::string(option) + " needs a number, not \"" + text + "\"");
  }
  return value;
}

Options Parse(int argc, char** argv) {
  Options options;
  std::string size;
  int i = 1;
  auto value = [&](std::string_view option) -> const char* {
    if (i + 1 >= argc) Usage(std::string(option) + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--bind") {
      std::string src = value(arg);
      options.steps.push_back({StepKind::Bind, src, value(arg), {}});
    } else if (arg == "--hide") {
      options.steps.push_back({StepKind::Hide, value(arg), {}, {}});
    } else if (arg == "--tmpfs") {
      options.steps.push_back({StepKind::Tmpfs, value(arg), {}, size});
    } else if (arg == "--shadow") {
      options.steps.push_back({StepKind::Shadow, value(arg), {}, size});
    } else if (arg == "--tmpfs-size") {
      size = value(arg);
    } else if (arg == "--uid") {
      options.uid = static_cast<uid_t>(ParseNumber(arg, value(arg), 10));
    } else if (arg == "--gid") {
      options.gid = static_cast<gid_t>(ParseNumber(arg, value(arg), 10));
    } else if (arg == "--umask") {
      options.umask = static_cast<mode_t>(ParseNumber(arg, value(arg), 8) & 0777);
    } else if (arg == "--chdir") {
      options.chdir = value(arg);
    } else if (arg == "--netns") {
      options.netns = true;
    } else if (arg == "--hostname") {
      options.hostname = value(arg);
    } else {
      Usage("unknown option \"" + std::string(arg) + "\"");
    }
  }
  if (i >= argc) Usage("no program given");
  options.command.assign(argv + i, argv + argc);
  options.command.push_back(nullptr);
  if (options.uid && !options.gid) options.gid = static_cast<gid_t>(*options.uid);
  return options;
}

// --- Paths ------------------------------------------------------------------------------

std::string Parent(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Base(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// The absolute path with its existing leading directories resolved through their links, and
// its last element left as it is, so a link there is itself what gets replaced or hidden.
std::string Resolve(std::string path) {
  if (path.empty() || path[0] != '/') Fail(kSetupFailed, "not an absolute path: \"" + path + "\"");
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == "/") return path;
  std::string parent = Parent(path);
  char resolved[PATH_MAX];
  if (::realpath(parent.c_str(), resolved) != nullptr) return Join(resolved, Base(path));
  if (errno != ENOENT && errno != ENOTDIR) Fail(kSetupFailed, "resolving " + parent, errno);
  return Join(Resolve(parent), Base(path));
}

// --- Mounts -----------------------------------------------------------------------------

// Directories whose entries we may change: tmpfs mounts of our own and directories made on them.
std::set<std::string> owned;

// The entry of a mirrored procfs directory that reaches the covered one.
constexpr const char* kRealProc = ".real-proc";

uid_t runUid = 0;
gid_t runGid = 0;

void MountTmpfs(const std::string& dir, mode_t mode, uid_t uid, gid_t gid, const std::string& size) {
  char data[128];
  std::snprintf(data, sizeof data, "mode=%04o,uid=%u,gid=%u", static_cast<unsigned>(mode & 07777),
                static_cast<unsigned>(uid), static_cast<unsigned>(gid));
  std::string options = data;
  if (!size.empty()) options += ",size=" + size;
  if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    Fail(kSetupFailed, "mounting a tmpfs on " + dir, errno);
  }
  owned.insert(dir);
}

void BindMount(const std::string& src, const std::string& dst) {
  if (::mount(src.c_str(), dst.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
    Fail(kSetupFailed, "binding " + src + " over " + dst, errno);
  }
}

// Binds the entry `name` of the directory open as `dirFd` over `dst`, with the mounts below
// it; for "" binds the directory itself without them (a recursive copy would bring along the
// tmpfs that now covers it). The descriptor reaches a covered directory, even /proc itself.
// Returns false when the entry has gone meanwhile (a process of /proc that ended).
bool BindFromCovered(int dirFd, const std::string& name, const std::string& dst) {
  unsigned flags = OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_SYMLINK_NOFOLLOW;
  flags |= name.empty() ? AT_EMPTY_PATH : AT_RECURSIVE;
  int tree = ::open_tree(dirFd, name.c_str(), flags);
  if (tree >= 0) {
    if (::move_mount(tree, "", AT_FDCWD, dst.c_str(), MOVE_MOUNT_F_EMPTY_PATH) != 0) {
      Fail(kSetupFailed, "binding over " + dst, errno);
    }
    ::close(tree);
    return true;
  }
  if (errno == ENOENT) return false;
  if (errno != ENOSYS) Fail(kSetupFailed, "binding over " + dst, errno);
  // Kernels before 5.2: the same through /proc, which works unless /proc is what is covered.
  std::string source = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
  unsigned long recursive = name.empty() ? 0 : MS_REC;
  if (::mount(source.c_str(), dst.c_str(), nullptr, MS_BIND | recursive, nullptr) == 0) return true;
  if (errno == ENOENT) return false;
  Fail(kSetupFailed, "binding over " + dst, errno);
}

std::vector<std::string> Entries(int dirFd, const std::string& dir) {
  int copy = ::dup(dirFd);
  if (copy < 0) Fail(kSetupFailed, "dup", errno);
  DIR* stream = ::fdopendir(copy);
  if (stream == nullptr) Fail(kSetupFailed, "listing " + dir, errno);
  ::rewinddir(stream);
  std::vector<std::string> names;
  errno = 0;
  while (dirent* entry = ::readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
    errno = 0;
  }
  if (errno != 0) Fail(kSetupFailed, "listing " + dir, errno);
  ::closedir(stream);
  return names;
}

int OpenDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) Fail(kSetupFailed, "opening " + dir, errno);
  return fd;
}

std::string ReadLinkAt(int dirFd, const std::string& name, const std::string& shown) {
  char target[PATH_MAX];
  ssize_t length = ::readlinkat(dirFd, name.c_str(), target, sizeof target);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
    Fail(kSetupFailed, "reading the link " + shown, length < 0 ? errno : ENAMETOOLONG);
  }
  return std::string(target, static_cast<std::size_t>(length));
}

void MakeMountPoint(const std::string& path, bool directory) {
  if (directory) {
    if (::mkdir(path.c_str(), 0755) != 0) Fail(kSetupFailed, "making " + path, errno);
    return;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail(kSetupFailed, "making " + path, errno);
  ::close(fd);
}

// Removes `path` from a directory of ours, with whatever is mounted on it.
void RemoveEntry(const std::string& path) {
  while (::umount2(path.c_str(), MNT_DETACH | UMOUNT_NOFOLLOW) == 0) {
  }
  if (errno != EINVAL && errno != ENOENT) Fail(kSetupFailed, "unmounting " + path, errno);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return;
    Fail(kSetupFailed, "querying " + path, errno);
  }
  int result = S_ISDIR(info.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
  if (result != 0) Fail(kSetupFailed, "removing " + path, errno);
  owned.erase(path);
}

// Where a mirrored procfs directory's "self" link must point: its text names the reader's
// own process, so a copy would name the sandbox's. The covered procfs is bound at a hidden
// entry, and the link goes through it.
std::string ProcLinkTarget(const std::string& dir, int covered, const std::string& name) {
  std::string real = Join(dir, kRealProc);
  struct stat info {};
  if (::lstat(real.c_str(), &info) != 0) {
    MakeMountPoint(real, true);
    if (!BindFromCovered(covered, "", real)) Fail(kSetupFailed, "binding over " + real, ENOENT);
  }
  return std::string(kRealProc) + "/" + name;
}

// Reads a number from a file of /proc/sys; `fallback` when it can't.
unsigned long ReadSysNumber(const char* path, unsigned long fallback) {
  FILE* file = std::fopen(path, "re");
  if (file == nullptr) return fallback;
  unsigned long value = fallback;
  if (std::fscanf(file, "%lu", &value) != 1) value = fallback;
  std::fclose(file);
  return value;
}

// In a user namespace of an ordinary user the system's files show the overflow ids, owners
// that are not mapped here and can't be given to anything we make. What mirrors them belongs
// to root of the namespace instead, as the originals belong to root outside.
struct Owner {
  uid_t uid;
  gid_t gid;
};

Owner MirrorOwner(const struct stat& info) {
  static const bool initial = [] {
    FILE* file = std::fopen("/proc/self/uid_map", "re");
    unsigned long inside = 1, outside = 1, count = 0;
    if (file != nullptr) {
      if (std::fscanf(file, "%lu %lu %lu", &inside, &outside, &count) != 3) count = 0;
      std::fclose(file);
    }
    return inside == 0 && outside == 0 && count == 4294967295UL;
  }();
  static const uid_t overflowUid =
      static_cast<uid_t>(ReadSysNumber("/proc/sys/kernel/overflowuid", 65534));
  static const gid_t overflowGid =
      static_cast<gid_t>(ReadSysNumber("/proc/sys/kernel/overflowgid", 65534));
  if (initial) return {info.st_uid, info.st_gid};
  return {info.st_uid == overflowUid ? 0 : info.st_uid, info.st_gid == overflowGid ? 0 : info.st_gid};
}

// Covers `dir` with a tmpfs holding the same entries as before, except `leftOut`.
void Mirror(const std::string& dir, const std::string& leftOut) {
  if (dir == "/") Fail(kSetupFailed, "will not cover / (name a path below it)");
  int original = OpenDirectory(dir);
  struct stat info {};
  if (::fstat(original, &info) != 0) Fail(kSetupFailed, "querying " + dir, errno);
  std::vector<std::string> names = Entries(original, dir);
  struct statfs kind {};
  if (::fstatfs(original, &kind) != 0) Fail(kSetupFailed, "querying " + dir, errno);
  bool procfs = kind.f_type == PROC_SUPER_MAGIC;
  Owner owner = MirrorOwner(info);
  MountTmpfs(dir, info.st_mode, owner.uid, owner.gid, {});
  for (const std::string& name : names) {
    if (name == leftOut) continue;
    std::string path = Join(dir, name);
    struct stat entry {};
    if (::fstatat(original, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone since the listing
      Fail(kSetupFailed, "querying " + path, errno);
    }
    if (S_ISLNK(entry.st_mode)) {
      std::string link = ReadLinkAt(original, name, path);
      if (procfs && (name == "self" || name == "thread-self")) {
        link = ProcLinkTarget(dir, original, name);
      }
      Owner linkOwner = MirrorOwner(entry);
      if (::symlink(link.c_str(), path.c_str()) != 0 ||
          ::lchown(path.c_str(), linkOwner.uid, linkOwner.gid) != 0) {
        Fail(kSetupFailed, "copying the link " + path, errno);
      }
      continue;
    }
    MakeMountPoint(path, S_ISDIR(entry.st_mode));
    if (!BindFromCovered(original, name, path)) RemoveEntry(path);
  }
  ::close(original);
}

// Leaves `path` absent in a parent directory that we may change, making that parent (and its
// own missing parents) first when needed.
void ClearEntry(const std::string& path) {
  if (path == "/") Fail(kSetupFailed, "will not replace /");
  std::string parent = Parent(path);
  if (owned.contains(parent)) {
    RemoveEntry(path);
    return;
  }
  struct stat info {};
  if (::lstat(parent.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      Mirror(parent, Base(path));
      return;
    }
  } else if (errno != ENOENT) {
    Fail(kSetupFailed, "querying " + parent, errno);
  }
  // Missing, or something other than a directory: a new directory takes its place.
  ClearEntry(parent);
  MakeMountPoint(parent, true);
  owned.insert(parent);
}

void Bind(const std::string& src, const std::string& dst) {
  struct stat source {};
  if (::stat(src.c_str(), &source) != 0) Fail(kSetupFailed, "querying " + src, errno);
  std::string target = Resolve(dst);
  struct stat existing {};
  bool fits = ::stat(target.c_str(), &existing) == 0 &&
              S_ISDIR(existing.st_mode) == S_ISDIR(source.st_mode);
  if (!fits) {
    ClearEntry(target);
    MakeMountPoint(target, S_ISDIR(source.st_mode));
  }
  BindMount(src, target);
}

void Hide(const std::string& path) {
  std::string target = Resolve(path);
  struct stat info {};
  if (::lstat(target.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    Fail(kSetupFailed, "querying " + target, errno);
  }
  ClearEntry(target);
}

// --- Shadow copies ----------------------------------------------------------------------

int OpenAt(int dirFd, const std::string& name, int flags, const std::string& shown, mode_t mode = 0) {
  int fd = ::openat(dirFd, name.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) Fail(kSetupFailed, "opening " + shown, errno);
  return fd;
}

void CopyBytes(int from, int to, const std::string& shown) {
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(kSetupFailed, "reading " + shown, errno);
    if (got == 0) return;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) Fail(kSetupFailed, "writing " + shown, errno);
      done += put;
    }
  }
}

void RemoveContents(int dirFd, const std::string& shown) {
  for (const std::string& name : Entries(dirFd, shown)) {
    struct stat info {};
    if (::fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      Fail(kSetupFailed, "querying " + shown + "/" + name, errno);
    }
    if (S_ISDIR(info.st_mode)) {
      int sub = OpenAt(dirFd, name, O_RDONLY | O_DIRECTORY, shown + "/" + name);
      RemoveContents(sub, shown + "/" + name);
      ::close(sub);
    }
    if (::unlinkat(dirFd, name.c_str(), S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0) {
      Fail(kSetupFailed, "removing " + shown + "/" + name, errno);
    }
  }
}

// Copies the entries of one directory into another: files, directories and links, with their
// permission bits and owners; other kinds of file are left out.
void CopyContents(int from, int to, const std::string& shown) {
  for (const std::string& name : Entries(from, shown)) {
    std::string path = shown + "/" + name;
    struct stat info {};
    if (::fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      Fail(kSetupFailed, "querying " + path, errno);
    }
    mode_t bits = info.st_mode & 07777;
    if (S_ISLNK(info.st_mode)) {
      if (::symlinkat(ReadLinkAt(from, name, path).c_str(), to, name.c_str()) != 0 ||
          ::fchownat(to, name.c_str(), info.st_uid, info.st_gid, AT_SYMLINK_NOFOLLOW) != 0) {
        Fail(kSetupFailed, "copying the link " + path, errno);
      }
    } else if (S_ISDIR(info.st_mode)) {
      if (::mkdirat(to, name.c_str(), 0700) != 0) Fail(kSetupFailed, "copying " + path, errno);
      int source = OpenAt(from, name, O_RDONLY | O_DIRECTORY, path);
      int target = OpenAt(to, name, O_RDONLY | O_DIRECTORY, path);
      CopyContents(source, target, path);
      if (::fchown(target, info.st_uid, info.st_gid) != 0 || ::fchmod(target, bits) != 0) {
        Fail(kSetupFailed, "copying " + path, errno);
      }
      ::close(source);
      ::close(target);
    } else if (S_ISREG(info.st_mode)) {
      int source = OpenAt(from, name, O_RDONLY, path);
      int target = OpenAt(to, name, O_WRONLY | O_CREAT | O_EXCL, path, 0600);
      CopyBytes(source, target, path);
      if (::fchown(target, info.st_uid, info.st_gid) != 0 || ::fchmod(target, bits) != 0) {
        Fail(kSetupFailed, "copying " + path, errno);
      }
      ::close(source);
      ::close(target);
    }
  }
}

struct Shadow {
  std::string dir;
  int covered;  // the directory under the tmpfs
};

std::vector<Shadow> shadows;

void MakeShadow(const std::string& path, const std::string& size) {
  std::string dir = Resolve(path);
  int covered = OpenDirectory(dir);
  struct stat info {};
  if (::fstat(covered, &info) != 0) Fail(kSetupFailed, "querying " + dir, errno);
  MountTmpfs(dir, info.st_mode, info.st_uid, info.st_gid, size);
  int copy = OpenDirectory(dir);
  CopyContents(covered, copy, dir);
  ::close(copy);
  shadows.push_back({dir, covered});
}

void WriteBackShadows() {
  for (const Shadow& shadow : shadows) {
    int copy = OpenDirectory(shadow.dir);
    RemoveContents(shadow.covered, shadow.dir);
    CopyContents(copy, shadow.covered, shadow.dir);
    ::close(copy);
  }
}

// --- Running ----------------------------------------------------------------------------

void EnterNamespaces(const Options& options) {
  if (::geteuid() != 0) Fail(kUnavailable, "mount namespaces need root here");
  int flags = CLONE_NEWNS | (options.netns ? CLONE_NEWNET : 0) | (options.hostname ? CLONE_NEWUTS : 0);
  if (::unshare(flags) != 0) {
    int error = errno;
    // ENOSPC: namespaces of this kind limited to none (user.max_mnt_namespaces).
    bool unsupported = error == EPERM || error == EINVAL || error == ENOSYS || error == ENOSPC;
    Fail(unsupported ? kUnavailable : kSetupFailed, "unshare", error);
  }
  // Nothing mounted here may reach the caller's namespace.
  if (::mount("", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    Fail(errno == EPERM ? kUnavailable : kSetupFailed, "making / private", errno);
  }
  if (options.hostname &&
      ::sethostname(options.hostname->data(), options.hostname->size()) != 0) {
    Fail(kSetupFailed, "setting the host name", errno);
  }
}

void Apply(const Step& step) {
  switch (step.kind) {
    case StepKind::Bind:
      Bind(step.first, step.second);
      return;
    case StepKind::Hide:
      Hide(step.first);
      return;
    case StepKind::Tmpfs: {
      std::string dir = Resolve(step.first);
      struct stat info {};
      if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        ClearEntry(dir);
        MakeMountPoint(dir, true);
      }
      MountTmpfs(dir, 0755, runUid, runGid, step.size);
      return;
    }
    case StepKind::Shadow:
      MakeShadow(step.first, step.size);
      return;
  }
}

// The program's path as the shell would find it through PATH; empty when not found.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "";
  while (!dirs.empty()) {
    std::size_t colon = dirs.find(':');
    std::string dir(dirs.substr(0, colon));
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

[[noreturn]] void RunProgram(const Options& options) {
  std::string program = FindProgram(options.command[0]);
  if (program.empty()) Fail(kNotFound, std::string("not found on PATH: ") + options.command[0]);
  // Opened while still root, so the program need not be reachable by the user it runs as.
  int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(errno == ENOENT ? kNotFound : kCannotExecute, "opening " + program, errno);
  if (options.umask) ::umask(*options.umask);
  if (options.uid) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(*options.gid) != 0 ||
        ::setuid(*options.uid) != 0) {
      Fail(kSetupFailed, "dropping privileges", errno);
    }
  } else if (options.gid && ::setgid(*options.gid) != 0) {
    Fail(kSetupFailed, "changing the group", errno);
  }
  char** argv = const_cast<char**>(options.command.data());
  ::fexecve(fd, argv, environ);
  // A script can't be run from a close-on-exec descriptor (its interpreter could not open it).
  if (errno == ENOENT) ::execv(program.c_str(), argv);
  Fail(errno == ENOENT ? kNotFound : kCannotExecute, "running " + program, errno);
}

}  // namespace

int main(int argc, char** argv) {
  Options options = Parse(argc, argv);
  runUid = options.uid.value_or(0);
  runGid = options.gid.value_or(0);
  EnterNamespaces(options);
  for (const Step& step : options.steps) Apply(step);
  if (!options.chdir.empty() && ::chdir(options.chdir.c_str()) != 0) {
    Fail(kSetupFailed, "entering " + options.chdir, errno);
  }
  // Stay as the parent so that shadowed directories can be written back with root's rights.
  std::fflush(stderr);
  pid_t child = ::fork();
  if (child < 0) Fail(kSetupFailed, "fork", errno);
  if (child == 0) RunProgram(options);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) Fail(kSetupFailed, "waiting for the program", errno);
  }
  WriteBackShadows();
  if (WIFSIGNALED(status)) {
    int signal = WTERMSIG(status);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return 128 + signal;
  }
  return WEXITSTATUS(status);
}
