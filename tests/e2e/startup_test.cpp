// Start-up end to end: the help text, the option parser's verdicts, the configuration folder
// and the runs that end on an unreadable os-release.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Compared byte for byte with standard error, spacing and spelling included, so an edit to the
// program's help text has to be repeated here.
constexpr std::string_view kHelpText =
    "glimmerpaw version x (idk how to implement this)\n"
    "--nouwu           turns off uwuifying\n"
    "--usepng          uses a png (only supports arch and ubuntu rn)\n"
    "--noascii         turns off the ascii\n"
    "--nocolor         no color.\n"
    "--noconf          uses builtin config instead of looking for one in the filesystem\n"
    "--nocolorconf     same thing but for color config :P\n"
    "--16color         uses escape codes instead of RGB\n"
    "--help            YOU LITERALLY FUCKING RAN IT RIGHT NOW\n";
// Makes a stray edit to the literal above fail at compile time. An intended change to the text
// needs the new length here as well.
static_assert(kHelpText.size() == 461);

// The two failure statuses tell the stages apart: 2 means argument parsing rejected an option, 1
// means os-release could not be read. Tests rely on the difference to show which stage ended the
// run.
constexpr int kUsageStatus = 2;
constexpr int kSystemFileStatus = 1;

// The argument is inserted exactly as passed, without quoting or escaping; the BytesAsPassed case
// depends on that with a tab, quotes and non-ASCII bytes.
std::string UnknownArgument(const std::string& arg) {
  return "unknown argument: " + arg + ". please run --help for help\n";
}

// Matches the recorded call as a whole, arguments included: counting "wmctrl" would not find
// "wmctrl -m".
long CallsOf(const e2e::Result& result, const std::string& call) {
  return std::count(result.calls.begin(), result.calls.end(), call);
}

class StartupTest : public e2e::SandboxTest {};

struct ArgsCase {
  const char* name;
  // What is passed after the program's name, in order; an empty string is a real, empty argument.
  std::vector<std::string> args;
};

void PrintTo(const ArgsCase& c, std::ostream* stream) { *stream << c.name; }

// --- Help --------------------------------------------------------------------------------

class HelpTest : public StartupTest, public ::testing::WithParamInterface<ArgsCase> {};

// Runs `args` on a fresh account and expects status 0, exactly `out` and `err`, and nothing
// created.
e2e::Result ExpectEarlyEnd(const std::vector<std::string>& args, std::string_view out,
                           std::string_view err) {
  e2e::Run run;
  run.args = args;
  e2e::Result result = e2e::RunGlimmerpaw(run);
  // These are EXPECTs so that one failing run reports status, both streams and created files
  // together, and so the result can still be returned for further checks.
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.err, err);
  EXPECT_EQ(result.out, out);
  EXPECT_THAT(result.created, IsEmpty()) << "a fresh account must not get $HOME/.config";
  return result;
}

// The help goes to standard error and standard output stays empty, the reverse of the version line
// tested below.
TEST_P(HelpTest, WritesOnlyTheHelpTextAndCreatesNothing) {
  ExpectEarlyEnd(GetParam().args, "", kHelpText);
}

// Help wins from any position, and in both orders with --version. Parsing does not stop at it,
// though: the AfterHelp case further down expects an unknown option behind --help to end the run
// with status 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpTest,
    ::testing::Values(
        ArgsCase{"Alone", {"--help"}},
        ArgsCase{"BeforeSwitches", {"--help", "--nouwu", "--noascii", "--usepng"}},
        ArgsCase{"AfterSwitches", {"--nocolor", "--noconf", "--nocolorconf", "--16color", "--help"}},
        ArgsCase{"BetweenSwitches", {"--nouwu", "--help", "--nocolor"}},
        ArgsCase{"WithValueOptions", {"--ascii=~/logo.txt", "--help", "--distro=ubuntu"}},
        ArgsCase{"Twice", {"--help", "--help"}},
        ArgsCase{"WithIgnoredArguments", {"-h", "--help", "foo", ""}},
        ArgsCase{"AfterVersion", {"--version", "--help"}},
        ArgsCase{"BeforeVersion", {"--help", "--version"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A run of `option` as an unprivileged user without HOME, os-release, meminfo or any tool.
e2e::Run WithoutTheSystem(const std::string& option) {
  // The user has to be an ordinary one, because the harness refuses a root run whose HOME is not
  // the run's own folder.
  e2e::Run run;
  run.args = {option};
  run.user = e2e::kNobody;
  run.unset.insert("HOME");
  run.Missing("/etc/os-release").Missing("/proc/meminfo");
  // Drops the default fake tools as well, so the run has none of them to call.
  run.tools.clear();
  // A sanitizer build's leak checker needs the real /proc, which this run replaces.
  run.env["ASAN_OPTIONS"] = "detect_leaks=0";
  return run;
}

// --- Version -----------------------------------------------------------------------------

const std::string kVersionLine = std::string("glimmerpaw ") + GLIMMERPAW_PROJECT_VERSION + "\n";

class VersionTest : public StartupTest, public ::testing::WithParamInterface<ArgsCase> {};

// The empty call list is checked beyond what ExpectEarlyEnd covers: asking for the version must
// not start whoami or any other fake tool.
TEST_P(VersionTest, WritesOnlyTheVersionLineAndCreatesNothing) {
  e2e::Result result = ExpectEarlyEnd(GetParam().args, kVersionLine, "");
  EXPECT_THAT(result.calls, IsEmpty());
}

// WithADistro has a "~" in its value. Unlike --ascii=, which asks whoami for the user while
// parsing, --distro= must leave the call list empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionTest,
    ::testing::Values(ArgsCase{"Alone", {"--version"}},
                      ArgsCase{"AmongSwitches", {"--nouwu", "--version", "--usepng", "--16color"}},
                      ArgsCase{"WithADistro", {"--distro=~x", "--version"}},
                      ArgsCase{"Twice", {"--version", "--version"}},
                      ArgsCase{"WithIgnoredArguments", {"-v", "version", "--version", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, VersionIsAPlainVersionNumber) {
  // A version left empty or unsubstituted by the build would still match itself above.
  const std::string version = GLIMMERPAW_PROJECT_VERSION;
  // An ASSERT, since front() on an empty string further down would be undefined.
  ASSERT_FALSE(version.empty());
  // Digits and dots only, and the first character must be a digit: "1.2" passes, while "v1.2",
  // "1.2-rc" and ".5" fail.
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(version.front()))) << version;
}

// Status and streams must match those of a run on a complete system, so neither option may read a
// file or need a tool before it ends the run.
TEST_F(StartupTest, HelpAndVersionNeedNothingOfTheSystem) {
  struct Case {
    const char* option;
    std::string out;
    std::string err;
  };
  const Case cases[] = {{"--help", "", std::string(kHelpText)}, {"--version", kVersionLine, ""}};
  for (const Case& c : cases) {
    // Adds the option to the failure messages of this round, as both rounds share the same checks.
    SCOPED_TRACE(c.option);
    e2e::Run run = WithoutTheSystem(c.option);
    E2E_SKIP_UNLESS_USER_EXISTS(run);
    e2e::Result result = e2e::RunGlimmerpaw(run);
    EXPECT_EQ(result.status, 0) << result;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

// --- Unrecognised options ----------------------------------------------------------------

struct UnknownCase {
  const char* name;
  // Order matters: parsing goes from left to right and ends at the first unknown option.
  std::vector<std::string> args;
  std::string reported;  // the argument the message names
  long whoamiCalls;      // --ascii= arguments parsed before the run ended
};

void PrintTo(const UnknownCase& c, std::ostream* stream) { *stream << c.name; }

class UnknownOptionTest : public StartupTest, public ::testing::WithParamInterface<UnknownCase> {};

TEST_P(UnknownOptionTest, EndsTheRunWithTheMessageAndStatusTwo) {
  e2e::Run run;
  run.args = GetParam().args;
  // Parsing comes first: the run must end before it would trip over the missing file.
  run.Missing("/etc/os-release");
  e2e::Result result = e2e::RunGlimmerpaw(run);
  // A missing os-release alone would end the run with status 1, so status 2 shows that the
  // parser's verdict came before the file was read.
  EXPECT_EQ(result.status, kUsageStatus) << result;
  EXPECT_EQ(result.err, UnknownArgument(GetParam().reported));
  EXPECT_EQ(result.out, "");
  EXPECT_THAT(result.created, IsEmpty());
  // The count shows where parsing stopped. With "--ascii=~/x" ahead of "--bogus" whoami has been
  // asked once; with the two swapped it is not asked.
  EXPECT_EQ(CallsOf(result, "whoami"), GetParam().whoamiCalls);
}

// An option must match exactly: other case, an added "=value" or a missing "=" makes it unknown. A
// bare "--" is not an end-of-options marker here but an unknown argument like the rest.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnknownOptionTest,
    ::testing::Values(
        UnknownCase{"Bogus", {"--bogus"}, "--bogus", 0},
        UnknownCase{"DoubleDashAlone", {"--"}, "--", 0},
        UnknownCase{"WrongCase", {"--HELP"}, "--HELP", 0},
        UnknownCase{"HelpWithAValue", {"--help=yes"}, "--help=yes", 0},
        UnknownCase{"Hyphenated", {"--no-uwu"}, "--no-uwu", 0},
        UnknownCase{"DistroWithoutEquals", {"--distro"}, "--distro", 0},
        UnknownCase{"AsciiWithoutEquals", {"--ascii"}, "--ascii", 0},
        UnknownCase{"BeforeHelp", {"--bogus", "--help"}, "--bogus", 0},
        UnknownCase{"AfterHelp", {"--help", "--bogus"}, "--bogus", 0},
        UnknownCase{"BeforeVersion", {"--bogus", "--version"}, "--bogus", 0},
        UnknownCase{"AfterVersion", {"--version", "--bogus"}, "--bogus", 0},
        UnknownCase{"VersionWithAValue", {"--version=1"}, "--version=1", 0},
        UnknownCase{"BetweenSwitchesAndHelp", {"--nouwu", "--bogus", "--help"}, "--bogus", 0},
        UnknownCase{"OnlyTheFirstIsReported", {"--first", "--second"}, "--first", 0},
        UnknownCase{"LaterArgumentsAreNotLookedAt", {"--bogus", "--ascii=~/x"}, "--bogus", 0},
        UnknownCase{"EarlierArgumentsAreParsed", {"--ascii=~/x", "--bogus"}, "--bogus", 1},
        UnknownCase{"BytesAsPassed", {"--\xc3\xbc x\t\"y\""}, "--\xc3\xbc x\t\"y\"", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Arguments that are not options -------------------------------------------------------

class IgnoredArgumentTest : public StartupTest, public ::testing::WithParamInterface<ArgsCase> {};

// Compares two complete runs, one without arguments and one with the ignored ones. Each must agree
// in status, both streams, created files and tool calls, so an argument that silently switched
// something would show.
TEST_P(IgnoredArgumentTest, RunGoesOnAsIfTheyWereAbsent) {
  e2e::Result plain = e2e::RunGlimmerpaw(e2e::Run{});
  // The same broken run twice would also compare equal: the plain run must be a banner.
  ASSERT_EQ(plain.status, 0) << plain;
  ASSERT_FALSE(plain.out.empty()) << plain;
  e2e::Run run;
  run.args = GetParam().args;
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, plain.status) << result;
  EXPECT_EQ(result.out, plain.out);
  EXPECT_EQ(result.err, plain.err);
  EXPECT_EQ(result.created, plain.created);
  // The layout's tools start together, so only the set of calls is fixed, not their order.
  EXPECT_THAT(result.calls, ::testing::UnorderedElementsAreArray(plain.calls));
}

// None of these begins with two dashes. That is the line between an argument that is skipped and
// one that ends the run with status 2.
INSTANTIATE_TEST_SUITE_P(Cases, IgnoredArgumentTest,
                         ::testing::Values(ArgsCase{"ShortH", {"-h"}}, ArgsCase{"ShortX", {"-x"}},
                                           ArgsCase{"Dash", {"-"}}, ArgsCase{"Help", {"help"}},
                                           ArgsCase{"Word", {"foo"}}, ArgsCase{"Empty", {""}},
                                           ArgsCase{"Several", {"-h", "-", "foo", ""}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The logo file of --ascii= -------------------------------------------------------------

struct AsciiCase {
  const char* name;
  std::vector<std::string> args;
  // A shell script body, so "exit 1" stands for a whoami that fails and prints nothing.
  std::string whoami;  // body of the fake whoami
  std::map<std::string, e2e::File> files;
  std::string out;     // the banner: with an empty layout, the logo column alone
  // One call is expected for each --ascii= argument, whether or not its value contains a "~" or
  // names a readable file.
  long whoamiCalls;
};

void PrintTo(const AsciiCase& c, std::ostream* stream) { *stream << c.name; }

class AsciiOptionTest : public StartupTest, public ::testing::WithParamInterface<AsciiCase> {};

// Checks how the value of --ascii= becomes a path: "~" turns into /home/ followed by whoami's
// answer, and HOME plays no part.
TEST_P(AsciiOptionTest, LogoComesFromTheExpandedPath) {
  e2e::Run run;
  run.args = GetParam().args;
  run.tools["whoami"] = GetParam().whoami;
  run.files.insert(GetParam().files.begin(), GetParam().files.end());
  // An empty layout file leaves no text beside the logo, which lets the whole output be compared.
  // Without the file the program would write and use its default layout.
  run.homeFiles[".config/glimmerpaw/conf"] = "";
  // HOME is not /home/alice: a "~" that followed HOME would find this one.
  run.homeFiles["logo.txt"] = "decoy in HOME\n";
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, GetParam().out) << result;
  EXPECT_EQ(CallsOf(result, "whoami"), GetParam().whoamiCalls);
}

// "LOGO!!" is the widest line with 6 characters, so each row of the banner is 8 wide. The newline
// at the end of the file yields the third, blank row.
const std::map<std::string, e2e::File> kAliceLogo = {{"/home/alice/logo.txt", "ALICE\nLOGO!!\n"}};
// Logo lines "ALICE", "LOGO!!" and "" padded to the widest plus 2.
const std::string kAliceBanner = "ALICE   \nLOGO!!  \n        \n";

// In EveryTildeIsReplaced, "~/a~b" becomes "/home/alice/a/home/aliceb", as both tildes are
// expanded wherever they stand. With a failing whoami the name is empty and "~" becomes "/home/",
// so "~logo.txt" reads /home/logo.txt. An unreadable logo counts as one empty line, which the
// padding turns into two spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, AsciiOptionTest,
    ::testing::Values(
        AsciiCase{"TildeIsTheUsersHomeNotHOME", {"--ascii=~/logo.txt"}, "echo alice", kAliceLogo,
                  kAliceBanner, 1},
        AsciiCase{"AmongOtherOptions",
                  {"--nouwu", "--ascii=~/logo.txt", "--nocolor"},
                  "echo alice",
                  kAliceLogo,
                  kAliceBanner,
                  1},
        AsciiCase{"LastOneWins",
                  {"--ascii=~/none.txt", "--ascii=~/logo.txt"},
                  "echo alice",
                  kAliceLogo,
                  kAliceBanner,
                  2},
        AsciiCase{"EveryTildeIsReplaced",
                  {"--ascii=~/a~b"},
                  "echo alice",
                  {{"/home/alice/a/home/aliceb", "AB"}},
                  "AB  \n",
                  1},
        AsciiCase{"FailingWhoamiLeavesHomeSlash",
                  {"--ascii=~logo.txt"},
                  "exit 1",
                  {{"/home/logo.txt", "ROOT"}},
                  "ROOT  \n",
                  1},
        AsciiCase{"UnreadableFileGivesAnEmptyLogo", {"--ascii=~/none.txt"}, "echo alice", {},
                  "  \n", 1},
        AsciiCase{"EmptyValueStillAsksForTheUser", {"--ascii="}, "echo alice", {}, "  \n", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A normal run and the configuration folder ---------------------------------------------

TEST_F(StartupTest, FreshAccountGetsItsConfigurationAndTheDefaultLayoutsProbes) {
  // A default Run has an empty home, so both configuration files and their two parent folders must
  // appear in the list, and nothing else. The run still ends with status 0 and a silent standard
  // error.
  e2e::Result result = e2e::RunGlimmerpaw(e2e::Run{});
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.err, "");
  EXPECT_THAT(result.created, ElementsAre(".config/", ".config/glimmerpaw/",
                                          ".config/glimmerpaw/colors", ".config/glimmerpaw/conf"));
  // The default layout's tools: user and window manager (started together); the host name
  // comes from the kernel.
  EXPECT_THAT(result.calls, ::testing::UnorderedElementsAre("whoami", "wmctrl -m"));
}

// `mode` is what remains of 0777 after the umask's bits are taken away: 027 leaves 0750, and 000
// leaves 0777.
struct UmaskCase {
  mode_t umask;
  mode_t mode;
};

class ConfigFolderModeTest : public StartupTest, public ::testing::WithParamInterface<UmaskCase> {};

// Only the outer folder, .config, is checked. A program that asked for 0755 would still pass under
// 022, 027 and 077; the rows 002 and 000 are the ones that reveal it.
TEST_P(ConfigFolderModeTest, FolderIsCreatedWithAllBitsTheUmaskAllows) {
  e2e::Run run;
  run.umask = GetParam().umask;
  e2e::Result result = e2e::RunGlimmerpaw(run);
  std::optional<e2e::Entry> folder = result.StatHome(".config");
  // Ends the test here if the folder was not made, as the next checks dereference the optional.
  ASSERT_TRUE(folder.has_value()) << result;
  EXPECT_EQ(folder->kind, e2e::Entry::Kind::Directory);
  EXPECT_EQ(folder->mode, GetParam().mode) << std::oct << "umask " << GetParam().umask;
}

INSTANTIATE_TEST_SUITE_P(Umasks, ConfigFolderModeTest,
                         ::testing::Values(UmaskCase{022, 0755}, UmaskCase{027, 0750},
                                           UmaskCase{077, 0700}, UmaskCase{002, 0775},
                                           UmaskCase{000, 0777}),
                         [](const auto& info) {
                           // "Umask" plus three octal digits takes 9 bytes with the terminator.
                           // The leading zeros kept by %03o give names such as Umask022 and
                           // Umask000, made up of characters GoogleTest accepts in a test name.
                           char name[16];
                           std::snprintf(name, sizeof name, "Umask%03o",
                                         static_cast<unsigned>(info.param.umask));
                           return std::string(name);
                         });

// With a file in the place of .config the folder cannot be made. The run must carry on without an
// error message, and neither replace the file nor change its contents or mode.
TEST_F(StartupTest, ConfigAsARegularFileIsLeftAlone) {
  e2e::Run run;
  run.homeFiles[".config"] = e2e::File("not a folder\n", 0600);
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.err, "");
  EXPECT_THAT(result.created, IsEmpty());
  EXPECT_EQ(result.ReadHome(".config"), "not a folder\n");
  EXPECT_EQ(result.StatHome(".config")->mode, 0600u);
}

class NoHomeTest : public StartupTest, public ::testing::WithParamInterface<bool> {};

// An empty HOME joined with "/.config" would name a folder at the root of the file system. The
// parameter chooses between HOME set to "" (true) and HOME not set at all (false).
TEST_P(NoHomeTest, NothingAppearsAtTheRootAndTheRunGoesOn) {
  struct stat info {};
  // The check after the run can blame the program only if the path was free before. lstat also
  // notices a dangling link, which stat would report as missing.
  if (::lstat("/.config", &info) == 0) GTEST_SKIP() << "/.config exists on this machine already";
  e2e::Run run;
  // Without HOME, or with an empty one, a root run would be refused by the harness before the
  // program started.
  run.user = e2e::kNobody;
  E2E_SKIP_UNLESS_USER_EXISTS(run);
  if (GetParam()) {
    run.env["HOME"] = "";
  } else {
    run.unset.insert("HOME");
  }
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(::lstat("/.config", &info), 0) << "the run made /.config";
  EXPECT_THAT(result.created, IsEmpty());
  // Without a layout the banner is the logo column alone, but it is there.
  EXPECT_THAT(result.out, Not(IsEmpty())) << "the run ended at the configuration folder";
}

// Bool() supplies false and true, in that order, giving the tests Unset and Empty.
INSTANTIATE_TEST_SUITE_P(HomeUnsetOrEmpty, NoHomeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Empty" : "Unset"; });

// Without HOME the account's home comes from the password database: the folder is made
// there. An entry without a usable home gives no folder at all: nothing is made or read, and
// the banner has the default layout and colours.
struct PasswdCase {
  const char* name;
  std::string passwdEntry;  // nobody's line; "@HOME@" is the run's folder
  bool madeInHome;
};

void PrintTo(const PasswdCase& c, std::ostream* stream) { *stream << c.name; }

class PasswdHomeTest : public StartupTest, public ::testing::WithParamInterface<PasswdCase> {};

// HOME is unset, so the home can come only from the passwd fixture. Its entry for the run's user
// decides whether the folder is made in the run's home or not at all.
TEST_P(PasswdHomeTest, TheFolderIsInThePasswordDatabasesHomeOrNowhere) {
  const PasswdCase& c = GetParam();
  struct stat info {};
  if (::lstat("/.config", &info) == 0) GTEST_SKIP() << "/.config exists on this machine already";
  e2e::Run run;
  run.user = e2e::kNobody;
  E2E_SKIP_UNLESS_USER_EXISTS(run);
  run.unset.insert("HOME");
  run.args = {"--nouwu", "--noascii"};
  // The two entries in front belong to other users. "else" has the neighbouring id 65533 and a
  // home inside the run's folder, so a lookup that takes the wrong line would leave files under
  // "wrong" instead of the expected place.
  run.files["/etc/passwd"] =
      "root:x:0:0:root:/root:/bin/sh\nelse:x:65533:65533::@HOME@/wrong:/bin/sh\n" +
      c.passwdEntry;
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(::lstat("/.config", &info), 0) << "the run made /.config";
  if (c.madeInHome) {
    // The contents are checked, not just the names: value_or("") makes a missing file fail the
    // comparison instead of being dereferenced.
    EXPECT_THAT(result.ReadHome(".config/glimmerpaw/conf").value_or(""),
                ::testing::StartsWith("println green glimmerpawh"));
    EXPECT_THAT(result.ReadHome(".config/glimmerpaw/colors").value_or(""),
                ::testing::StartsWith("red 255 38 116"));
  } else {
    EXPECT_THAT(result.created, IsEmpty());
  }
  // Either way the default layout in the default colours: the title in green.
  EXPECT_THAT(result.out, HasSubstr("\x1b[38:2::16:210:117mglimmerpawh"));
}

// Three entries yield no folder for different reasons: no line for the user, an empty home field,
// and a home that is not an absolute path. The last must not be resolved against the current
// directory.
INSTANTIATE_TEST_SUITE_P(
    HomeUnset, PasswdHomeTest,
    ::testing::Values(
        PasswdCase{"EntryWithHome", "nobody:x:65534:65534::@HOME@:/bin/sh\n", true},
        PasswdCase{"NoEntry", "", false},
        PasswdCase{"EmptyHome", "nobody:x:65534:65534:::/bin/sh\n", false},
        PasswdCase{"RelativeHome", "nobody:x:65534:65534::home:/bin/sh\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// XDG_CONFIG_HOME moves the folder, made there one level at a time; an old folder in
// $HOME/.config serves while the new one does not exist, and is neither moved nor copied.
struct XdgCase {
  const char* name;
  bool oldFolder;      // $HOME/.config/glimmerpaw with a layout of the user's
  const char* xdg;     // XDG_CONFIG_HOME
  // The exact list of new entries; files laid down by the test itself do not belong in it.
  std::vector<std::string> created;
  const char* shown;   // what the banner shows
};

void PrintTo(const XdgCase& c, std::ostream* stream) { *stream << c.name; }

class XdgConfigHomeTest : public StartupTest, public ::testing::WithParamInterface<XdgCase> {};

// Checks the folder in two ways: by the entries that were created and by the layout the banner
// shows, since a folder could be made in one place and read from another.
TEST_P(XdgConfigHomeTest, ChoosesTheFolder) {
  const XdgCase& c = GetParam();
  e2e::Run run;
  run.args = {"--nouwu", "--noascii"};
  run.env["XDG_CONFIG_HOME"] = c.xdg;
  // Written without a colour file, so the program has something to add to the old folder, which
  // shows that it is the one in use.
  if (c.oldFolder) run.homeFiles[".config/glimmerpaw/conf"] = "println * old layout";
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.created, c.created);
  EXPECT_THAT(result.out, HasSubstr(c.shown));
  if (c.oldFolder) {
    // The user's layout must be the same after the run, neither rewritten with the default nor
    // moved away.
    EXPECT_EQ(result.ReadHome(".config/glimmerpaw/conf"), "println * old layout");
  }
}

// In OldFolderServesWhileTheNewIsMissing the missing colour file is created beside the old layout
// and nothing appears under xdg. A relative XDG_CONFIG_HOME counts as not set, so the files go to
// .config in the home.
INSTANTIATE_TEST_SUITE_P(
    Cases, XdgConfigHomeTest,
    ::testing::Values(
        XdgCase{"MadeUnderXdgOneLevelAtATime", false, "@HOME@/xdg",
                {"xdg/", "xdg/glimmerpaw/", "xdg/glimmerpaw/colors", "xdg/glimmerpaw/conf"},
                "glimmerpawh"},
        XdgCase{"OldFolderServesWhileTheNewIsMissing", true, "@HOME@/xdg",
                {".config/glimmerpaw/colors"}, "old layout"},
        XdgCase{"RelativeIsIgnored", false, "xdg",
                {".config/", ".config/glimmerpaw/", ".config/glimmerpaw/colors",
                 ".config/glimmerpaw/conf"},
                "glimmerpawh"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- An unreadable os-release ------------------------------------------------------------

struct OsReleaseCase {
  const char* name;
  // Besides breaking os-release it may change the user or HOME, so it has to run before the check
  // that the user exists.
  std::function<void(e2e::Run&)> arrange;
  // The error line is expected on standard output, where the banner would have been; standard
  // error stays empty.
  std::string out;
  std::vector<std::string> created;
};

void PrintTo(const OsReleaseCase& c, std::ostream* stream) { *stream << c.name; }

class OsReleaseFailureTest : public StartupTest,
                             public ::testing::WithParamInterface<OsReleaseCase> {};

// The error must not undo or prevent earlier work: the list of created entries fixes how far the
// run got before it needed os-release.
TEST_P(OsReleaseFailureTest, OneErrorLineInsteadOfTheBanner) {
  e2e::Run run;
  GetParam().arrange(run);
  E2E_SKIP_UNLESS_USER_EXISTS(run);
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, kSystemFileStatus) << result;
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.created, GetParam().created);
}

// The stages before the logo have run: the folder, its directory and the colour file exist,
// the layout file does not.
const std::vector<std::string> kCreatedBeforeTheLogo = {".config/", ".config/glimmerpaw/",
                                                        ".config/glimmerpaw/colors"};

// "open" and "read" in the messages name the step that failed: a folder can be opened for reading,
// but reading from it fails. Without HOME the run reaches the same error but has created nothing
// in the run's folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, OsReleaseFailureTest,
    ::testing::Values(
        OsReleaseCase{"Missing", [](e2e::Run& run) { run.Missing("/etc/os-release"); },
                      "Error: open /etc/os-release: no such file or directory\n",
                      kCreatedBeforeTheLogo},
        OsReleaseCase{"ADirectory", [](e2e::Run& run) { run.Directory("/etc/os-release"); },
                      "Error: read /etc/os-release: is a directory\n", kCreatedBeforeTheLogo},
        OsReleaseCase{"NoPermission",
                      [](e2e::Run& run) {
                        // Mode 0600 keeps out an ordinary user only; root would read the file and
                        // get a banner.
                        run.user = e2e::kNobody;
                        run.files["/etc/os-release"] = e2e::File(e2e::kOsRelease, 0600);
                      },
                      "Error: open /etc/os-release: permission denied\n", kCreatedBeforeTheLogo},
        OsReleaseCase{"MissingWithoutHome",
                      [](e2e::Run& run) {
                        run.user = e2e::kNobody;
                        run.unset.insert("HOME");
                        run.Missing("/etc/os-release");
                      },
                      "Error: open /etc/os-release: no such file or directory\n",
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Tools that hang ------------------------------------------------------------------------

TEST_F(StartupTest, HungWhoamiIsCutOffAfterItsTimeLimit) {
  e2e::Run run;
  // --ascii= asks whoami while the arguments are parsed, so the hung tool delays even a run that
  // ends by printing the help.
  run.args = {"--ascii=~/logo.txt", "--help"};
  // exec replaces the tool's shell with sleep, so there is a single process to cut off and no
  // child that lives on after the shell is gone.
  run.tools["whoami"] = "exec sleep 30";
  auto start = std::chrono::steady_clock::now();
  e2e::Result result = e2e::RunGlimmerpaw(run);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.status, 0) << result;
  // The complete help text shows that the run continued normally after giving up on whoami.
  EXPECT_EQ(result.err, kHelpText);
  // Two bounds enclose the time limit. Under 2.9 s the program did not really wait; 15 s is half
  // of the 30 s sleep, so reaching it means that the tool was left to run on, while a slow machine
  // still has room.
  EXPECT_GE(took, std::chrono::milliseconds(2900)) << "whoami was not waited for";
  EXPECT_LT(took, std::chrono::seconds(15)) << "whoami was not cut off";
}

}  // namespace
