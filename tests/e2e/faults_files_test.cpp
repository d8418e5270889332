// Faults in the files the program reads: layout, colour and logo files that are folders,
// unreadable, binary, invalid UTF-8, 50 MB long or one line of 1 MB, and an os-release of
// 1 MB without a line feed. Each run ends promptly with status 0, shows what the file's
// rules make of its first megabyte (all that is ever read), and leaves the file as it was.

#include <algorithm>
#include <functional>
#include <optional>

#include "faults.hpp"

namespace {

using faults::kUserRed;
using faults::NoLogoLine;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr const char* kConf = faults::kLayoutFile;
constexpr const char* kColors = faults::kColorFile;
constexpr const char* kLogo = "logo";

// The bytes of a literal, zero bytes included.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// `count` lines of `line` (which ends with "\n"), then `last`.
std::string Repeated(std::string_view line, std::size_t count, std::string_view last) {
  std::string text;
  text.reserve(line.size() * count + last.size());
  for (std::size_t i = 0; i < count; ++i) text += line;
  text += last;
  return text;
}

// Lines that the layout and colour file rules skip, to make a file long without output.
std::string FiftyMegabytesThen(std::string_view last) {
  std::string filler = "#" + std::string(62, '-') + "\n";  // 64 bytes, no blank
  return Repeated(filler, 50 * kMiB / filler.size(), last);
}

struct FileCase {
  const char* name;
  std::function<void(e2e::Run&)> arrange;  // starts from faults::ConfiguredRun
  std::string out;                          // the whole banner
  std::string err;                          // the whole of standard error
};

void PrintTo(const FileCase& c, std::ostream* stream) { *stream << c.name; }

class FileContentTest : public e2e::SandboxTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileContentTest, RunShowsWhatTheRulesMakeOfTheFileAndLeavesItAlone) {
  const FileCase& c = GetParam();
  e2e::Run run = faults::ConfiguredRun("println red hi");
  c.arrange(run);
  E2E_SKIP_UNLESS_USER_EXISTS(run);
  // A run that hangs or takes the time of a quadratic walk over 50 MB outlives the harness's
  // limit and is reported as killed.
  e2e::Result result = e2e::RunGlimmerpaw(run);

  EXPECT_EQ(result.status, 0) << result;
  // Compared by size first: a mismatch of a megabyte banner is no use in a report.
  ASSERT_EQ(result.out.size(), c.out.size()) << result.out.substr(0, 200);
  ASSERT_TRUE(result.out == c.out) << result.out.substr(0, 200);
  EXPECT_EQ(result.err, c.err);
  EXPECT_THAT(result.created, ::testing::IsEmpty());
  faults::ExpectHomeFilesUnchanged(run, result);
}

// Under an unprivileged user, so that permission bits count.
void Unreadable(e2e::Run& run, const char* path) {
  run.user = e2e::kNobody;
  run.homeFiles[path].mode = 0;
}

void Folder(e2e::Run& run, const char* path) {
  run.homeFiles.erase(path);
  run.homeDirs.insert(path);
}

void UseLogo(e2e::Run& run, std::string contents) {
  run.args = {"--ascii=@HOME@/logo"};
  run.homeFiles[kConf] = e2e::File("");
  run.homeFiles[kLogo] = e2e::File(std::move(contents));
}

const std::string kEmpty(faults::kEmptyBanner);
const std::string kUnstyledHi = "  hi" + std::string(faults::kReset) + "\n";
const std::string kRedUnknown = "Unknown format code:  red\n";
const std::string kMegabyte(kMiB, 'x');

INSTANTIATE_TEST_SUITE_P(
    Layout, FileContentTest,
    ::testing::Values(
        FileCase{"IsAFolder", [](e2e::Run& run) { Folder(run, kConf); }, kEmpty,
                 ""},
        FileCase{"IsUnreadable", [](e2e::Run& run) { Unreadable(run, kConf); },
                 kEmpty, ""},
        // Only the middle line has two blanks; its invalid bytes become U+FFFD under uwu.
        FileCase{"IsBinary",
                 [](e2e::Run& run) {
                   run.homeFiles[kConf].contents =
                       Bytes("\x00\x01\x02 \xff\xfe\nprintln red \x00\xc0\xff\x7f\n\x1b[2J\x00");
                 },
                 NoLogoLine(kUserRed, Bytes("\x00\xef\xbf\xbd\xef\xbf\xbd\x7f")), ""},
        FileCase{"IsInvalidUtf8",
                 [](e2e::Run& run) {
                   run.homeFiles[kConf].contents = "println red caf\xe9 \xed\xa0\x80";
                 },
                 NoLogoLine(kUserRed, "caf\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"), ""},
        FileCase{"IsInvalidUtf8WithoutUwu",
                 [](e2e::Run& run) {
                   run.args.push_back("--nouwu");
                   run.homeFiles[kConf].contents = "println red caf\xe9 \xed\xa0\x80";
                 },
                 NoLogoLine(kUserRed, "caf\xe9 \xed\xa0\x80"), ""},
        // The line at the end lies beyond the first megabyte.
        FileCase{"IsFiftyMegabytes",
                 [](e2e::Run& run) {
                   run.homeFiles[kConf].contents = FiftyMegabytesThen("println red end");
                 },
                 kEmpty, ""},
        FileCase{"IsOneLineOfAMegabyte",
                 [](e2e::Run& run) { run.homeFiles[kConf].contents = "println red " + kMegabyte; },
                 NoLogoLine(kUserRed, std::string(kMiB - 12, 'x')), ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Colors, FileContentTest,
    ::testing::Values(
        // No colour table: "red" is an unknown format code, and the text goes unstyled.
        FileCase{"IsAFolder", [](e2e::Run& run) { Folder(run, kColors); }, kUnstyledHi, kRedUnknown},
        FileCase{"IsUnreadable", [](e2e::Run& run) { Unreadable(run, kColors); }, kUnstyledHi,
                 kRedUnknown},
        FileCase{"IsBinary",
                 [](e2e::Run& run) {
                   run.homeFiles[kColors].contents = Bytes("\x00\xff 9 9 9\n\x7f\x80\x81\nred 1 2 3\n\x00");
                 },
                 NoLogoLine(kUserRed, "hi"), ""},
        // A name of invalid UTF-8 is a name like any other.
        FileCase{"IsInvalidUtf8",
                 [](e2e::Run& run) {
                   run.homeFiles[kConf].contents = "println r\xe9" "d hi";
                   run.homeFiles[kColors].contents = "r\xe9" "d 7 8 9\nred 1 2 3";
                 },
                 NoLogoLine("\x1b[38:2::7:8:9m", "hi"), ""},
        FileCase{"IsFiftyMegabytes",
                 [](e2e::Run& run) {
                   run.homeFiles[kColors].contents = FiftyMegabytesThen("\nred 4 5 6");
                 },
                 kUnstyledHi, kRedUnknown},
        FileCase{"IsOneLineOfAMegabyte",
                 [](e2e::Run& run) {
                   run.homeFiles[kColors].contents = "red 4 5 6 " + kMegabyte;
                 },
                 NoLogoLine("\x1b[38:2::4:5:6m", "hi"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Logo, FileContentTest,
    ::testing::Values(
        // An unreadable logo is an empty one: one empty line, two columns wide.
        FileCase{"IsAFolder",
                 [](e2e::Run& run) {
                   UseLogo(run, "");
                   Folder(run, kLogo);
                 },
                 kEmpty, ""},
        FileCase{"IsUnreadable",
                 [](e2e::Run& run) {
                   UseLogo(run, "a logo");
                   Unreadable(run, kLogo);
                 },
                 kEmpty, ""},
        // Widths count code points, each invalid byte as one: 2 and 7 here, so 9 columns.
        FileCase{"IsBinary",
                 [](e2e::Run& run) { UseLogo(run, Bytes("\x00\xff\n\xe2\x82\x1b[31m")); },
                 Bytes("\x00\xff       \n\xe2\x82\x1b[31m  \n"), ""},
        FileCase{"IsInvalidUtf8",
                 [](e2e::Run& run) { UseLogo(run, "caf\xe9\n\xf4\x90\x80\x80"); },
                 "caf\xe9  \n\xf4\x90\x80\x80  \n", ""},
        FileCase{"IsFiftyMegabytes",
                 [](e2e::Run& run) { UseLogo(run, Repeated(kMegabyte + "\n", 49, kMegabyte)); },
                 kMegabyte + "  \n", ""},
        FileCase{"IsOneLineOfAMegabyte", [](e2e::Run& run) { UseLogo(run, kMegabyte); },
                 kMegabyte + "  \n", ""},
        // Read without end, it would fill memory: its first megabyte is the logo.
        FileCase{"IsAnEndlessDevice",
                 [](e2e::Run& run) {
                   UseLogo(run, "");
                   run.args = {"--ascii=/dev/zero"};
                 },
                 std::string(kMiB, '\0') + "  \n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Configuration files that are no regular files -----------------------------------

struct NonRegularCase {
  const char* name;
  const char* path;     // relative to HOME
  const char* arrange;  // shell commands run in HOME that put the FIFO or link there
  std::string out;
  std::string err;
};

void PrintTo(const NonRegularCase& c, std::ostream* stream) { *stream << c.name; }

class NonRegularFileTest : public e2e::SandboxTest,
                        public ::testing::WithParamInterface<NonRegularCase> {};

// A FIFO without a writer reads as empty at once, a device like /dev/zero as its first
// megabyte (NULs only: no layout line, no colour called "red"); both stay as they are.
TEST_P(NonRegularFileTest, IsReadWithinTheLimitsAndTheRunEndsPromptly) {
  const NonRegularCase& c = GetParam();
  e2e::Run run = faults::ConfiguredRun("println red hi");
  run.homeFiles.erase(c.path);
  std::string script = std::string("cd \"$HOME\" && ") + c.arrange + " && exec \"$0\" \"$@\"";
  faults::Timed timed = faults::TimedShell(run, script);
  const e2e::Result& result = timed.result;
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_LT(timed.elapsed, faults::kPromptly);
  EXPECT_EQ(result.out, c.out) << result;
  EXPECT_EQ(result.err, c.err) << result;
  std::optional<e2e::Entry> entry = result.StatHome(c.path);
  ASSERT_TRUE(entry.has_value());
  EXPECT_NE(entry->kind, e2e::Entry::Kind::File) << "replaced by a regular file";
  faults::ExpectHomeFilesUnchanged(run, result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NonRegularFileTest,
    ::testing::Values(
        NonRegularCase{"LayoutIsAFifo", kConf, "mkfifo .config/glimmerpaw/conf", kEmpty, ""},
        NonRegularCase{"LayoutIsALinkToDevZero", kConf, "ln -s /dev/zero .config/glimmerpaw/conf",
                    kEmpty, ""},
        NonRegularCase{"ColorsAreAFifo", kColors, "mkfifo .config/glimmerpaw/colors", kUnstyledHi,
                    kRedUnknown},
        NonRegularCase{"ColorsAreALinkToDevZero", kColors,
                    "ln -s /dev/zero .config/glimmerpaw/colors", kUnstyledHi, kRedUnknown}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The folder swapped for a link while the run goes on --------------------------------

class SwappedFolderTest : public e2e::SandboxTest {};

// The first line's tool swaps the folder for a link to another folder before the line's
// segment is styled, which is when the 16-colour mode rewrites the colour file this run made.
// The rewrite goes to the folder the run opened; the other folder's colour file is untouched.
TEST_F(SwappedFolderTest, SixteenColorRewriteStaysInTheFolderOpenedAtTheStart) {
  e2e::Run run;
  run.args = {"--noascii", "--16color", "--nouwu"};
  run.homeFiles[kConf] = "infoln red username";
  run.homeFiles["elsewhere/colors"] = "theirs 1 2 3";
  run.tools["whoami"] =
      "cd \"$HOME/.config\" && mv glimmerpaw moved && ln -s \"$HOME/elsewhere\" glimmerpaw && "
      "echo tester";
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_THAT(result.out, ::testing::HasSubstr("tester")) << result;
  ASSERT_TRUE(result.StatHome(".config/moved").has_value()) << "the tool did not swap the folder";
  EXPECT_EQ(result.StatHome(".config/glimmerpaw")->kind, e2e::Entry::Kind::Link);
  EXPECT_EQ(result.ReadHome("elsewhere/colors"), "theirs 1 2 3");
  EXPECT_EQ(result.StatHome("elsewhere/colors")->kind, e2e::Entry::Kind::File);
  EXPECT_EQ(result.ReadHome(".config/moved/colors"),
            "red 255 0 0 \ngreen 0 255 0\nblue 0 0 255\nwhite 255 255 255");
}

// --- An os-release of one line of a megabyte --------------------------------------------

class OsReleaseTest : public e2e::SandboxTest {};

// A megabyte identifier is one without a logo of its own: the banner is the one of any
// unknown identifier.
TEST_F(OsReleaseTest, MegabyteIdentifierWithoutLineFeedGetsTheFallbackLogo) {
  e2e::Run huge = faults::ConfiguredRun("println red hi");
  huge.args.clear();
  huge.files["/etc/os-release"] = "ID=" + kMegabyte;
  faults::Timed timed = faults::TimedRun(huge);
  e2e::Run unknown = huge;
  unknown.files["/etc/os-release"] = "ID=nosuchdistro\n";
  e2e::Result expected = e2e::RunGlimmerpaw(unknown);

  EXPECT_EQ(timed.result.status, 0) << timed.result;
  EXPECT_LT(timed.elapsed, faults::kPromptly);
  EXPECT_EQ(timed.result.out, expected.out);
  EXPECT_GT(std::count(expected.out.begin(), expected.out.end(), '\n'), 1) << expected;
}

// A file of exactly the read limit is read whole; one byte more is not seen.
TEST_F(OsReleaseTest, MegabyteNameWithoutLineFeedIsShownUpToTheReadLimit) {
  const std::string key = "PRETTY_NAME=\"";
  for (std::size_t extra : {0, 1}) {
    e2e::Run run = faults::ConfiguredRun("infoln red|nouwu distro");
    run.files["/etc/os-release"] = key + std::string(kMiB - key.size() + extra, 'x');
    faults::Timed timed = faults::TimedRun(run);
    EXPECT_EQ(timed.result.status, 0) << timed.result.err;
    EXPECT_LT(timed.elapsed, faults::kPromptly);
    EXPECT_TRUE(timed.result.out == NoLogoLine(kUserRed, std::string(kMiB - key.size(), 'x')))
        << timed.result.out.substr(0, 200);
  }
}

}  // namespace
