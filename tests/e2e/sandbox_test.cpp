// The harness itself: what a program run through it sees, and what it reports back.

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "capture.hpp"
#include "folder.hpp"
#include "harness.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class HarnessTest : public e2e::SandboxTest {};

// The script travels as one argument to "sh -c", so pipes, redirections and "||" are handled
// inside the sandbox. The status in the result is the shell's, which is that of the last command
// it ran.
e2e::Result Shell(const e2e::Run& run, const std::string& script) {
  return e2e::RunInSandbox(run, {"/bin/sh", "-c", script});
}

// One row of the view table: `arrange` changes a default Run, then `script` prints what the
// program can see. An arrange that does nothing tests the harness's default fixtures.
struct ViewCase {
  const char* name;
  std::function<void(e2e::Run&)> arrange;
  const char* script;
  // Compared with the whole of standard output, so the final newline belongs to it.
  std::string expectedOut;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ViewCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ViewCase& view, std::ostream* stream) { *stream << view.name; }

class FileSystemViewTest : public HarnessTest, public ::testing::WithParamInterface<ViewCase> {};

// Status 0 is required as well as the text, so each script has to end on a command that succeeds
// when the view is right.
TEST_P(FileSystemViewTest, ProgramSeesWhatTheRunLaysDown) {
  e2e::Run run;
  GetParam().arrange(run);
  e2e::Result result = Shell(run, GetParam().script);
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, GetParam().expectedOut) << result;
}

// Scripts turn the state of a path into words. In FolderReplacesAFile, "ls -A" prints nothing for
// an empty folder, so the output is just "empty"; a leftover entry would add a line. The absent
// case tests with both -e and -L, because -e follows links and would also fail on a dangling one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileSystemViewTest,
    ::testing::Values(
        ViewCase{"DefaultOsReleaseOverTheSymlink", [](e2e::Run&) {}, "cat /etc/os-release",
                 std::string(e2e::kOsRelease)},
        ViewCase{"DefaultProcFiles", [](e2e::Run&) {}, "cat /proc/meminfo /proc/uptime",
                 std::string(e2e::kMeminfo) + std::string(e2e::kUptimeText)},
        ViewCase{"MissingPathIsAbsentAndItsNeighboursStay",
                 [](e2e::Run& run) { run.Missing("/etc/os-release"); },
                 "test -e /etc/os-release || test -L /etc/os-release || echo absent; "
                 "test -s /etc/passwd && echo passwd",
                 "absent\npasswd\n"},
        ViewCase{"FolderReplacesAFile", [](e2e::Run& run) { run.Directory("/etc/os-release"); },
                 "test -d /etc/os-release && ls -A /etc/os-release && echo empty", "empty\n"},
        ViewCase{"FileUnderNewFolders",
                 [](e2e::Run& run) { run.files["/home/alice/logo.txt"] = "a logo\n"; },
                 "cat /home/alice/logo.txt", "a logo\n"},
        ViewCase{"MissingProcFileKeepsProcSelf",
                 [](e2e::Run& run) { run.Missing("/proc/meminfo"); },
                 "test -e /proc/meminfo || echo absent; head -n1 /proc/self/status",
                 "absent\nName:\thead\n"},
        ViewCase{"FixtureMode",
                 [](e2e::Run& run) { run.files["/etc/os-release"] = e2e::File("ID=x\n", 0600); },
                 "stat -L -c %a /etc/os-release", "600\n"},
        ViewCase{"HomeFilesAndFolders",
                 [](e2e::Run& run) {
                   // Keys of homeDirs and homeFiles are relative to the run's home. The parents
                   // "a" and "a/b" are not listed here, yet the expected listing contains them:
                   // the harness makes them.
                   run.homeDirs.insert("empty");
                   run.homeFiles["a/b/conf"] = "layout\n";
                 },
                 "cd \"$HOME\" && find . | sort && cat a/b/conf",
                 ".\n./a\n./a/b\n./a/b/conf\n./empty\nlayout\n"},
        ViewCase{"Umask", [](e2e::Run& run) { run.umask = 027; }, "umask", "0027\n"},
        ViewCase{"Input", [](e2e::Run& run) { run.input = "typed\n"; }, "cat", "typed\n"},
        ViewCase{"NullDeviceAsInput", [](e2e::Run&) {}, "wc -c", "0\n"},
        ViewCase{"NetworkWithOnlyLoopbackDown", [](e2e::Run& run) { run.isolateNetwork = true; },
                 "ip -br link | tr -s ' ' | cut -d' ' -f1,2", "lo DOWN\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the machine's own os-release before and after a run that overwrites it. If the machine
// has no such file, both reads give nullopt and the comparison still holds.
TEST_F(HarnessTest, RealFilesAreUntouched) {
  std::optional<std::string> before = e2e::ReadFile("/etc/os-release");
  e2e::Run run;
  run.files["/home/alice/logo.txt"] = "logo";
  // Reading the file back in the same run shows that the write took effect inside. A write that
  // failed would leave the real file unchanged too and prove nothing.
  e2e::Result result = Shell(run, "echo changed > /etc/os-release && cat /etc/os-release");
  EXPECT_EQ(result.out, "changed\n") << result;
  EXPECT_EQ(e2e::ReadFile("/etc/os-release"), before);
  EXPECT_FALSE(e2e::ReadFile("/home/alice/logo.txt").has_value());
}

// The expected text is the complete output of env, so one extra inherited variable, or a different
// order of the variables, fails the test.
TEST_F(HarnessTest, EnvironmentHoldsOnlyWhatTheTestSets) {
  e2e::Run run;
  run.env["SHELL"] = "/bin/zsh";
  run.env["EMPTY"] = "";
  run.env["WHERE"] = "@HOME@/x:@TOOLS@";
  // env is started directly instead of through Shell, since a shell may export variables of its
  // own, such as PWD.
  e2e::Result result = e2e::RunInSandbox(run, {"/usr/bin/env"});
  // The tools folder is a sibling of the home: a home of "/r/home" gives "/r/tools". The same path
  // is expected in PATH and in place of @TOOLS@.
  std::string tools = result.home.substr(0, result.home.rfind('/')) + "/tools";
  EXPECT_EQ(result.out, "DISPLAY=:0\nEMPTY=\nHOME=" + result.home + "\nPATH=" + tools +
                            ":/usr/bin:/bin\nSHELL=/bin/zsh\nWHERE=" + result.home + "/x:" +
                            tools + "\n")
      << result;

  e2e::Run bare;
  // These are the three variables a default run has, so unsetting them must leave env with nothing
  // to print. The run needs an ordinary user, because a root run without its own HOME is refused.
  bare.unset = {"DISPLAY", "HOME", "PATH"};
  bare.user = e2e::kNobody;
  E2E_SKIP_UNLESS_USER_EXISTS(bare);
  EXPECT_EQ(e2e::RunInSandbox(bare, {"/usr/bin/env"}).out, "");
}

TEST_F(HarnessTest, FakeToolsAnswerAndTheirCallsAreRecorded) {
  e2e::Run run;
  // The value is a shell script body. Its exit code reaches the caller, which is why "echo $?"
  // prints 3 after "replaced".
  run.tools["lspci"] = "echo replaced; exit 3";
  e2e::Result result =
      Shell(run, "whoami; uname -n; cat /proc/sys/kernel/hostname; wmctrl -m | head -n1; lspci -v; echo $?");
  EXPECT_EQ(result.out, std::string(e2e::kUser) + "\nfake uname -n\n" +
                            std::string(e2e::kHost) + "\nName: " +
                            std::string(e2e::kWindowManager) + "\nreplaced\n3\n")
      << result;
  // Calls are recorded with their arguments, in the order made; the script runs them one after
  // another, so that order is fixed. cat and head also ran but are not fake tools, so they leave
  // no record.
  EXPECT_THAT(result.calls,
              ElementsAre("whoami", "uname -n", "wmctrl -m", "lspci -v"));
}

TEST_F(HarnessTest, DefaultLspciNamesOneVideoAdapter) {
  e2e::Result result = Shell(e2e::Run{}, "lspci -v | grep VGA");
  // The ": " before and the " (" after pin both ends of the adapter's name, so a longer name that
  // merely contains it does not match.
  EXPECT_THAT(result.out, HasSubstr(": " + std::string(e2e::kGpu) + " ("));
}

// "id -G" lists the supplementary groups too, so a group kept from the account that started the
// tests would show up as an extra number.
TEST_F(HarnessTest, UnprivilegedUserOwnsItsHome) {
  e2e::Run run;
  run.user = e2e::kNobody;
  E2E_SKIP_UNLESS_USER_EXISTS(run);
  run.homeFiles["mine"] = "x";
  e2e::Result result = Shell(run, "id -u; id -g; id -G; touch \"$HOME/new\" && echo wrote");
  EXPECT_EQ(result.out, "65534\n65534\n65534\nwrote\n") << result;
  // An ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(result.StatHome("new").has_value());
  EXPECT_EQ(result.StatHome("new")->uid, 65534u);
  EXPECT_EQ(result.StatHome("mine")->uid, 65534u);
}

// The reader has to be an ordinary user: root is normally not stopped by mode 0600, and the test
// would see the contents.
TEST_F(HarnessTest, UnprivilegedUserCannotReadARootOnlyFixture) {
  e2e::Run run;
  run.user = e2e::kNobody;
  E2E_SKIP_UNLESS_USER_EXISTS(run);
  run.files["/etc/os-release"] = e2e::File("ID=x\n", 0600);
  e2e::Result result = Shell(run, "cat /etc/os-release 2>/dev/null || echo denied");
  EXPECT_EQ(result.out, "denied\n") << result;
}

// Folders carry a trailing slash and the list is sorted. "old/" was there before the run, so it is
// left out although its contents changed, and the deleted "old/kept" is not mentioned either.
TEST_F(HarnessTest, CreatedListsOnlyNewEntries) {
  e2e::Run run;
  run.homeFiles["old/kept"] = "x";
  e2e::Result result = Shell(run,
                             "cd \"$HOME\" && mkdir -p .config/a old/sub && : > .config/a/f && "
                             "ln -s nowhere link && rm old/kept");
  EXPECT_THAT(result.created,
              ElementsAre(".config/", ".config/a/", ".config/a/f", "link", "old/sub/"));
  // The link's target does not exist, so this works only if the entry itself is examined and the
  // link is not followed.
  EXPECT_EQ(result.StatHome("link")->kind, e2e::Entry::Kind::Link);
  EXPECT_EQ(result.StatHome(".config/a")->kind, e2e::Entry::Kind::Directory);
  EXPECT_EQ(result.ReadHome(".config/a/f"), "");
  // nullopt stands for a file that is gone, as opposed to the empty string one line up for a file
  // that exists with no content.
  EXPECT_EQ(result.ReadHome("old/kept"), std::nullopt);
}

// Exit code and signal exclude each other: a normal end has signal 0, a killed run has status -1.
// "$$" is the shell's own process, and 15 is SIGTERM.
TEST_F(HarnessTest, ExitStatusAndSignal) {
  e2e::Result exited = Shell(e2e::Run{}, "exit 3");
  EXPECT_EQ(exited.status, 3);
  EXPECT_EQ(exited.signal, 0);
  e2e::Result killed = Shell(e2e::Run{}, "kill -TERM $$");
  EXPECT_EQ(killed.status, -1);
  EXPECT_EQ(killed.signal, 15);
}

TEST_F(HarnessTest, StreamsSeparateOrMerged) {
  const char* script = "echo one; echo two >&2; echo three";
  e2e::Result apart = Shell(e2e::Run{}, script);
  EXPECT_EQ(apart.out, "one\nthree\n");
  EXPECT_EQ(apart.err, "two\n");
  e2e::Run run;
  run.mergeOutput = true;
  e2e::Result merged = Shell(run, script);
  // The order across both streams can be checked only when they are merged; captured apart,
  // nothing tells when "two" was written relative to "one".
  EXPECT_EQ(merged.merged, "one\ntwo\nthree\n");
  EXPECT_EQ(merged.out, "");
}

// The limit is 300 ms, the sleep 30 s. The 10 s bound lies far from both, so a slow machine passes
// while a run that waits for the sleep fails. Output written before the kill is still returned.
TEST_F(HarnessTest, HungRunIsKilledAtItsTimeLimit) {
  e2e::Run run;
  run.timeout = std::chrono::milliseconds(300);
  auto start = std::chrono::steady_clock::now();
  e2e::Result result = Shell(run, "echo started; sleep 30");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(result.timedOut);
  EXPECT_EQ(result.signal, 9);
  EXPECT_EQ(result.out, "started\n");
}

TEST_F(HarnessTest, ProcessLeftBehindDoesNotHoldTheRun) {
  auto start = std::chrono::steady_clock::now();
  // The background sleep inherits the shell's standard output and keeps it open. Waiting for end
  // of file on that stream would take the full 30 seconds.
  e2e::Result result = Shell(e2e::Run{}, "sleep 30 & echo done");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "done\n");
}

// 16k is 16384 bytes, and head tries to write 65536, so it fails and leaves a file of exactly the
// limit. "before" is removed first because it takes room from the same limit; left in place, "big"
// would come out smaller.
TEST_F(HarnessTest, SizeLimitedHomeFillsUpAndIsReadBack) {
  e2e::Run run;
  run.user = e2e::kNobody;
  E2E_SKIP_UNLESS_USER_EXISTS(run);
  run.homeSizeLimit = "16k";
  run.homeFiles["before"] = "old\n";
  e2e::Result result = Shell(run,
                             "cd \"$HOME\" && cat before && rm before && "
                             "head -c 65536 /dev/zero > big 2>/dev/null || echo full");
  EXPECT_EQ(result.out, "old\nfull\n") << result;
  EXPECT_THAT(result.created, ElementsAre("big"));
  EXPECT_EQ(result.ReadHome("big").value_or("").size(), 16384u);
  EXPECT_EQ(result.StatHome("big")->uid, 65534u);
  EXPECT_EQ(result.ReadHome("before"), std::nullopt);
}

// EXPECT_NONFATAL_FAILURE catches the failure that the harness raises and passes only if there is
// exactly one and it contains the given text. Refusals must therefore stay non-fatal failures with
// these words.
TEST_F(HarnessTest, RootRunWithAForeignHomeIsRefused) {
  e2e::Run run;
  run.unset.insert("HOME");
  EXPECT_NONFATAL_FAILURE(Shell(run, "true"), "as root, HOME must be the run's own folder");
  e2e::Run elsewhere;
  elsewhere.env["HOME"] = "/tmp";
  EXPECT_NONFATAL_FAILURE(Shell(elsewhere, "true"), "as root, HOME must be the run's own folder");
}

TEST_F(HarnessTest, ContradictoryRunIsRefused) {
  e2e::Run run;
  // Run::Missing is the call other tests use for a path with a default fixture. Inserting into the
  // set directly leaves the file entry in place, and the run then says both.
  run.missing.insert("/etc/os-release");  // the default fixture is still there
  EXPECT_NONFATAL_FAILURE(Shell(run, "true"), "/etc/os-release is given as a file");
}

TEST_F(HarnessTest, RelativeFixturePathIsRefused) {
  e2e::Run run;
  run.files["relative/path"] = "x";
  EXPECT_NONFATAL_FAILURE(Shell(run, "true"), "fixture path not absolute");
}

TEST_F(HarnessTest, SandboxSetupFailureIsReported) {
  e2e::Run run;
  // "/" is absolute, so it passes the path check tested above, and the failure arises later, when
  // the sandbox lays the file down.
  run.files["/"] = "a file can't replace the root";
  EXPECT_NONFATAL_FAILURE(Shell(run, "true"), "the sandbox could not set the run up");
}

// The sandbox's own command line, without the harness in between.
struct SandboxCase {
  const char* name;
  std::vector<std::string> options;  // before "--"
  // Starts with the "--" separator itself, since the test simply appends it after the options.
  std::vector<std::string> command;
  // The program's own exit code if it ran, 127 if it was not found on PATH, 125 if the command
  // line was rejected.
  int status;
  std::string out;
  std::string errStart;
};

void PrintTo(const SandboxCase& c, std::ostream* stream) { *stream << c.name; }

class SandboxCommandLineTest : public HarnessTest,
                               public ::testing::WithParamInterface<SandboxCase> {};

// Calls the sandbox binary through e2e::Capture with PATH as the whole environment, which the
// cases that look a program up by name depend on.
TEST_P(SandboxCommandLineTest, StatusAndOutput) {
  std::vector<std::string> argv = {GLIMMERPAW_SANDBOX};
  argv.insert(argv.end(), GetParam().options.begin(), GetParam().options.end());
  argv.insert(argv.end(), GetParam().command.begin(), GetParam().command.end());
  e2e::Captured run = e2e::Capture(argv, {"PATH=/usr/bin:/bin"}, "/dev/null", false,
                                   std::chrono::seconds(10));
  EXPECT_EQ(run.status, GetParam().status) << run.err;
  EXPECT_EQ(run.out, GetParam().out);
  // Only the beginning of standard error is fixed. An empty errStart compares "" with "" and so
  // accepts whatever was written.
  EXPECT_EQ(run.err.substr(0, GetParam().errStart.size()), GetParam().errStart) << run.err;
}

// In TmpfsSizeLimit, 8k is 8192 bytes and head tries to write 9000, so wc counts 8192. The ";"
// between the two commands drops head's failure, and wc decides the status 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SandboxCommandLineTest,
    ::testing::Values(
        SandboxCase{"EmptyTmpfsOverAFolder", {"--tmpfs", "/etc"}, {"--", "ls", "-A", "/etc"}, 0,
                    "", ""},
        SandboxCase{"TmpfsSizeLimit",
                    {"--tmpfs-size", "8k", "--tmpfs", "/mnt"},
                    {"--", "sh", "-c", "head -c 9000 /dev/zero > /mnt/f 2>/dev/null; wc -c < /mnt/f"},
                    0,
                    "8192\n",
                    ""},
        SandboxCase{"ProgramFoundOnPath", {}, {"--", "sh", "-c", "exit 7"}, 7, "", ""},
        SandboxCase{"ProgramNotFound", {}, {"--", "no-such-program"}, 127, "",
                    "glimmerpaw-sandbox: not found on PATH"},
        SandboxCase{"UnknownOption", {"--bogus"}, {"--", "true"}, 125, "",
                    "glimmerpaw-sandbox: unknown option \"--bogus\""},
        SandboxCase{"NoProgram", {"--netns"}, {"--"}, 125, "", "glimmerpaw-sandbox: no program"},
        SandboxCase{"BadNumber", {"--uid", "-1"}, {"--", "true"}, 125, "",
                    "glimmerpaw-sandbox: --uid needs a number"},
        SandboxCase{"RelativeTarget", {"--hide", "etc/os-release"}, {"--", "true"}, 125, "",
                    "glimmerpaw-sandbox: not an absolute path"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
