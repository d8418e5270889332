#pragma once

// End-to-end harness: runs the built glimmerpaw inside glimmerpaw-sandbox (a private mount
// namespace), with fixture files laid over system paths, fake tools first on PATH, a fresh
// HOME and an environment that holds only what the test sets. Nothing a run does can reach
// the real configuration of whoever runs the tests.
//
//   #include "harness.hpp"
//
//   class DistroTest : public e2e::SandboxTest {};  // skips when namespaces are unavailable
//
//   TEST_F(DistroTest, ShowsThePrettyName) {
//     e2e::Run run;                                  // default fixtures and tools (below)
//     run.args = {"--noconf", "--nouwu"};
//     run.files["/etc/os-release"] = "ID=ubuntu\nPRETTY_NAME=\"Ubuntu 22.04\"\n";
//     run.tools["wmctrl"] = "echo 'Name: sway'";     // the body of a /bin/sh script
//     run.env["SHELL"] = "/bin/bash";
//     e2e::Result result = e2e::RunGlimmerpaw(run);
//     EXPECT_EQ(result.status, 0) << result;
//     EXPECT_THAT(result.out, testing::HasSubstr("ubuntu 22.04"));
//     EXPECT_THAT(result.calls, testing::Contains("wmctrl -m"));
//     EXPECT_EQ(result.ReadHome(".config/glimmerpaw/conf"), std::nullopt);
//   }
//
// What a run sees:
// - Environment: PATH = the fake tools' folder, then /usr/bin:/bin; HOME = a fresh empty
//   folder of its own; DISPLAY = kDisplay (an X display, which the fake wmctrl answers for);
//   and the variables of `env`, which may also replace these three. Names in `unset` are
//   left out (e.g. "HOME"). In `args`, `env` values and `files` contents the texts "@HOME@"
//   and "@TOOLS@" stand for the run's own HOME folder and fake tools' folder (so a fixture
//   /etc/passwd can name the run's folder as an account's home).
// - Files: every entry of `files` is bound over its absolute path for this run only (a missing
//   path is made, a link such as /etc/os-release is followed); `dirs` become empty folders,
//   `missing` paths are absent. By default `files` holds an os-release, /proc/meminfo and
//   /proc/uptime (kOsRelease, kMeminfo, kUptimeText); erase or replace them as needed.
// - Tools: `tools` maps a name to the body of a /bin/sh script put in the fake tools' folder.
//   By default whoami, uname, lspci and wmctrl answer with the k... texts below. Every call of
//   a fake tool is recorded in Result::calls as its name and arguments ("uname -n").
// - HOME starts with `homeDirs` and `homeFiles` (paths relative to HOME, owned by the run's
//   user); with `homeSizeLimit` it is a tmpfs of that size, whose contents are copied back
//   for reading when the run has ended.
// - The program runs as root unless `user` is set (e.g. e2e::kNobody), with umask `umask`,
//   in an empty working folder, standard input from `input` or the null device. As root,
//   HOME must be the run's own folder (a HOME elsewhere would let the program write to the
//   real file system); tests of another or no HOME run as an unprivileged user.
// - `mergeOutput` sends standard output and standard error through one pipe (Result::merged),
//   to see how they interleave; `isolateNetwork` gives a network namespace with only lo, down.
// - The host name is `hostname` (kHost unless changed), in a UTS namespace of the run's own;
//   the kernel's name, release and machine are the host's (KernelName()).
// A run that outlives `timeout` is killed and reported with Result::timedOut.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// --- Default fixtures and what the banner makes of them ---------------------------------

inline constexpr std::string_view kOsRelease =
    "NAME=\"Arch Linux\"\nPRETTY_NAME=\"Arch Linux\"\nID=arch\nBUILD_ID=rolling\n";
inline constexpr std::string_view kDistroId = "arch";
inline constexpr std::string_view kPrettyName = "Arch Linux";

inline constexpr std::string_view kMeminfo =
    "MemTotal:       16318412 kB\n"
    "MemFree:         1234567 kB\n"
    "MemAvailable:    9876543 kB\n"
    "Buffers:          234567 kB\n"
    "Cached:          5432100 kB\n"
    "SwapCached:            0 kB\n";
inline constexpr std::string_view kMemoryTotal = "15935MiB";
inline constexpr std::string_view kMemoryUsed = "6290MiB";  // MemTotal - MemAvailable

inline constexpr std::string_view kUptimeText = "12345.67 98765.43\n";
inline constexpr std::string_view kUptime = "3h 25m 45s";

// What the default fake tools print (each followed by "\n"), and the run's host name. The
// fake uname only records its calls (the banner asks the kernel).
inline constexpr std::string_view kUser = "tester";                    // whoami
inline constexpr std::string_view kHost = "testbox";                   // every run's host name
inline constexpr std::string_view kDisplay = ":0";                     // every run's DISPLAY
inline constexpr std::string_view kGpu = "Example Vendor Model X [Series 1]";  // from lspci -v
inline constexpr std::string_view kWindowManager = "testwm";           // from wmctrl -m

// What the system's own `uname -srm` prints, without its "\n" (the kernel's words, which
// no namespace changes); empty, with a test failure, when it can't be run.
std::string KernelName();

// --- A run ------------------------------------------------------------------------------

// A fixture file's contents and permission bits (owned by root, or by the run's user in HOME).
struct File {
  std::string contents;
  mode_t mode = 0644;

  File() = default;
  File(std::string text, mode_t bits = 0644) : contents(std::move(text)), mode(bits) {}
  File(const char* text, mode_t bits = 0644) : contents(text), mode(bits) {}
  File(std::string_view text, mode_t bits = 0644) : contents(text), mode(bits) {}
};

struct User {
  uid_t uid;
  gid_t gid;
};

// The unprivileged account every Debian system has.
inline constexpr User kNobody{65534, 65534};

// The fixtures every run gets unless the test changes them: os-release, meminfo, uptime.
std::map<std::string, File> DefaultFiles();

// The fake tools every run gets unless the test changes them: whoami, uname, lspci, wmctrl.
std::map<std::string, std::string> DefaultTools();

struct Run {
  std::vector<std::string> args;               // after the program's name
  std::map<std::string, std::string> env;      // the environment besides PATH and HOME
  std::set<std::string> unset;                 // names left out of the environment
  std::map<std::string, File> files = DefaultFiles();  // absolute path -> bound over it
  std::set<std::string> dirs;                  // absolute paths made empty folders
  std::set<std::string> missing;               // absolute paths made absent
  std::map<std::string, std::string> tools = DefaultTools();  // name -> sh script body
  std::set<std::string> homeDirs;              // relative to HOME, made before the run
  std::map<std::string, File> homeFiles;       // relative to HOME, made before the run
  std::optional<User> user;                    // run as this user instead of root
  mode_t umask = 022;
  std::optional<std::string> input;            // standard input; the null device when unset
  bool mergeOutput = false;                    // both streams into Result::merged
  bool isolateNetwork = false;
  std::string hostname = std::string(kHost);   // the run's host name (at most 64 bytes)
  std::string homeSizeLimit;                   // tmpfs size such as "16k"; empty for none
  std::chrono::milliseconds timeout{20000};

  // Makes `path` absent for the run, dropping any fixture there. Returns *this.
  Run& Missing(const std::string& path);

  // Makes `path` an empty folder for the run, dropping any fixture there. Returns *this.
  Run& Directory(const std::string& path);
};

// --- Its outcome ------------------------------------------------------------------------

struct Entry {
  enum class Kind { File, Directory, Link, Other };
  Kind kind = Kind::Other;
  mode_t mode = 0;  // permission bits
  uid_t uid = 0;
};

class RunFolder;

struct Result {
  std::string out;      // standard output (empty with mergeOutput)
  std::string err;      // standard error (empty with mergeOutput)
  std::string merged;   // both, in the order written (only with mergeOutput)
  int status = -1;      // exit status; -1 when killed by a signal or not run
  int signal = 0;       // the signal that ended the run, or 0
  bool timedOut = false;
  std::string home;     // the run's HOME folder as the test sees it
  std::vector<std::string> created;  // new entries under HOME, relative, sorted, folders end in "/"
  std::vector<std::string> calls;    // the fake tools' calls in order, as "name arg..."

  // Contents of the regular file at `relative` under HOME; nullopt when there is none.
  std::optional<std::string> ReadHome(const std::string& relative) const;

  // Kind, permission bits and owner of `relative` under HOME (links not followed); nullopt
  // when it does not exist.
  std::optional<Entry> StatHome(const std::string& relative) const;

  std::shared_ptr<RunFolder> folder;  // keeps HOME readable while the result lives
};

// Shows status, signal and both streams in failure messages (`<< result`).
std::ostream& operator<<(std::ostream& stream, const Result& result);
void PrintTo(const Result& result, std::ostream* stream);

// Runs the built glimmerpaw as `run` describes. Setting-up problems (a bad Run, a sandbox
// failure) are recorded as test failures and give status -1.
Result RunGlimmerpaw(const Run& run);

// The same for any program and arguments (harness self-tests, helper commands).
Result RunInSandbox(const Run& run, const std::vector<std::string>& command);

// Why the sandbox can't run here (no mount namespaces), or empty when it can. Asked once.
const std::string& SandboxUnavailableReason();

// Why `run` can't run here because its user does not exist in this process's user namespace
// (tests run by an ordinary user without subordinate ids), or empty when it can.
std::string UserUnavailableReason(const Run& run);

// Skips the test when `run` asks for a user that can't exist here; call before running it.
#define E2E_SKIP_UNLESS_USER_EXISTS(run)                                              \
  if (std::string e2e_why = ::e2e::UserUnavailableReason(run); !e2e_why.empty()) \
  GTEST_SKIP() << e2e_why

// Base fixture for e2e tests: skips the test with the reason when the sandbox can't run.
class SandboxTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace e2e
