// Faults of the disk and of the configuration folders: a full disk on a fresh account, a
// read-only HOME, and configuration folders that are files, dangling links or link loops.
// Whatever happens, the run ends with status 0, no configuration file is left half written,
// and nothing of the user's changes.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "faults.hpp"
#include "folder.hpp"

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

class FaultTest : public e2e::SandboxTest {};

// --- A full disk ------------------------------------------------------------------------

constexpr std::size_t kPage = 4096;
constexpr std::size_t kHomeSize = 16 * kPage;

// Which colour file a run leaves: none, or the one a fresh account gets in 24-bit or in
// 16-colour mode.
enum class Colors { None, Default, Sixteen };

struct FullDiskCase {
  const char* name;
  std::vector<std::string> args;
  std::size_t room;  // bytes left free on HOME when the run starts
  Colors afterFirst;   // on the full disk
  Colors afterSecond;  // on the same HOME with room again
};

std::optional<std::string> ColorFile(Colors colors) {
  if (colors == Colors::None) return std::nullopt;
  std::vector<std::string> args = {"--noascii"};
  if (colors == Colors::Sixteen) args.push_back("--16color");
  return faults::FreshFiles(args).colors;
}

void PrintTo(const FullDiskCase& c, std::ostream* stream) { *stream << c.name; }

class FullDiskTest : public FaultTest, public ::testing::WithParamInterface<FullDiskCase> {};

// The first run meets a full HOME (a tmpfs filled up to `room` bytes): each configuration
// file is there whole or not at all, and no temporary is left. The second run, on the same
// HOME with room again, creates what is missing, complete.
TEST_P(FullDiskTest, ConfigurationIsWholeOrAbsentAndTheNextRunCompletesIt) {
  const FullDiskCase& c = GetParam();
  e2e::Run first;
  first.args = c.args;
  first.args.push_back("--noascii");
  first.homeSizeLimit = std::to_string(kHomeSize / 1024) + "k";
  first.homeFiles["filler"] = std::string(kHomeSize - c.room, 'f');
  faults::Timed run = faults::TimedRun(first);
  const e2e::Result& full = run.result;

  EXPECT_EQ(full.status, 0) << full;
  EXPECT_LT(run.elapsed, faults::kPromptly);
  faults::ExpectHomeFilesUnchanged(first, full);
  std::vector<std::string> expected = {".config/", ".config/glimmerpaw/"};
  if (c.afterFirst != Colors::None) expected.push_back(faults::kColorFile);
  EXPECT_THAT(full.created, ElementsAreArray(expected)) << "nothing else, no temporary";
  EXPECT_EQ(full.ReadHome(faults::kColorFile), ColorFile(c.afterFirst));
  // Without a layout file the banner is the logo column alone.
  EXPECT_EQ(full.out, faults::kEmptyBanner) << full;

  e2e::Run second;
  second.args = first.args;
  for (const std::string& entry : full.created) {
    if (entry.ends_with('/')) {
      second.homeDirs.insert(entry.substr(0, entry.size() - 1));
    } else {
      second.homeFiles[entry] = e2e::File(full.ReadHome(entry).value_or(""));
    }
  }
  e2e::Result roomy = e2e::RunGlimmerpaw(second);
  EXPECT_EQ(roomy.status, 0) << roomy;
  EXPECT_EQ(roomy.ReadHome(faults::kLayoutFile), faults::FreshFiles(first.args).layout);
  EXPECT_EQ(roomy.ReadHome(faults::kColorFile), ColorFile(c.afterSecond));
  // The default layout makes eight output lines.
  EXPECT_EQ(std::count(roomy.out.begin(), roomy.out.end(), '\n'), 8) << roomy;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDiskTest,
    ::testing::Values(
        FullDiskCase{"NoRoomAtAll", {}, 0, Colors::None, Colors::Default},
        // The colour file is created first and takes the last page; the layout finds none.
        FullDiskCase{"RoomForOneFile", {}, kPage, Colors::Default, Colors::Default},
        FullDiskCase{"SixteenColourNoRoom", {"--16color"}, 0, Colors::None, Colors::Sixteen},
        // The 16-colour rewrite needs a page of its own, so the file keeps the whole first
        // text; the next run finds it present and only reads it.
        FullDiskCase{"SixteenColourRoomForOneFile", {"--16color"}, kPage, Colors::Default,
                     Colors::Default}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A read-only HOME -------------------------------------------------------------------

// Makes HOME a read-only mount for the program, then runs it.
constexpr const char* kReadOnlyHome =
    "mount --bind \"$HOME\" \"$HOME\" && mount -o remount,bind,ro \"$HOME\" && exec \"$0\" \"$@\"";

class ReadOnlyHomeTest : public FaultTest {};

TEST_F(ReadOnlyHomeTest, FreshHomeGetsTheLogoColumnAndNothingCreated) {
  e2e::Run run;
  run.args = {"--noascii"};
  faults::Timed timed = faults::TimedShell(run, kReadOnlyHome);
  const e2e::Result& result = timed.result;
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_LT(timed.elapsed, faults::kPromptly);
  EXPECT_EQ(result.out, faults::kEmptyBanner) << result;
  EXPECT_EQ(result.err, "");
  EXPECT_THAT(result.created, IsEmpty());
}

TEST_F(ReadOnlyHomeTest, ConfiguredHomeIsReadAndLeftAlone) {
  e2e::Run run = faults::ConfiguredRun("println red hi");
  faults::Timed timed = faults::TimedShell(run, kReadOnlyHome);
  const e2e::Result& result = timed.result;
  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, faults::NoLogoLine(faults::kUserRed, "hi")) << result;
  EXPECT_THAT(result.created, IsEmpty());
  faults::ExpectHomeFilesUnchanged(run, result);
}

// --- Configuration folders of the wrong kind --------------------------------------------

struct FolderCase {
  const char* name;
  const char* path;     // relative to HOME
  const char* arrange;  // shell commands run in HOME before the program
};

void PrintTo(const FolderCase& c, std::ostream* stream) { *stream << c.name; }

class ConfigFolderTest : public FaultTest, public ::testing::WithParamInterface<FolderCase> {};

// The entry's kind, permission bits and contents or link text, to tell whether it changed.
std::string Describe(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "absent";
  if (S_ISLNK(info.st_mode)) {
    char target[PATH_MAX];
    ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return "link to " + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0);
  }
  if (S_ISDIR(info.st_mode)) return "folder";
  return "file holding " + e2e::ReadFile(path).value_or("?");
}

// No folder or file can be made where the configuration should go: the run goes on without
// them, prints the logo column alone, makes nothing anywhere (not through a link either) and
// leaves the entry as it was.
TEST_P(ConfigFolderTest, RunGoesOnWithoutConfigurationAndLeavesItAlone) {
  const FolderCase& c = GetParam();
  e2e::Run run;
  run.args = {"--noascii"};
  std::string arrange = std::string("cd \"$HOME\" && ") + c.arrange;
  // The same arrangement without the program, to compare with.
  e2e::Result before = faults::TimedShell(run, arrange).result;
  faults::Timed timed = faults::TimedShell(run, arrange + " && exec \"$0\" \"$@\"");
  const e2e::Result& result = timed.result;

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_LT(timed.elapsed, faults::kPromptly);
  EXPECT_EQ(result.out, faults::kEmptyBanner) << result;
  EXPECT_EQ(result.err, "") << result;
  EXPECT_EQ(result.created, before.created) << "the run made nothing of its own";
  EXPECT_EQ(Describe(result.home + "/" + c.path), Describe(before.home + "/" + c.path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigFolderTest,
    ::testing::Values(
        FolderCase{"ConfigIsAFile", ".config", "printf 'mine\\n' > .config"},
        FolderCase{"ConfigIsADanglingLink", ".config", "ln -s gone .config"},
        FolderCase{"ConfigIsALinkLoop", ".config", "ln -s .config .config"},
        FolderCase{"ConfigIsATwoLinkLoop", ".config", "ln -s b a && ln -s a .config && ln -s .config b"},
        FolderCase{"FolderIsAFile", ".config/glimmerpaw",
                   "mkdir .config && printf 'mine\\n' > .config/glimmerpaw"},
        FolderCase{"FolderIsADanglingLink", ".config/glimmerpaw",
                   "mkdir .config && ln -s ../gone .config/glimmerpaw"},
        FolderCase{"FolderIsALinkLoop", ".config/glimmerpaw",
                   "mkdir .config && ln -s glimmerpaw .config/glimmerpaw"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- An unopenable /proc/meminfo -------------------------------------------------------

// The one other system file the banner can't do without: its line, then status 1.
TEST_F(FaultTest, UnopenableMeminfoEndsTheRunWithStatusOne) {
  e2e::Run run;
  run.args = {"--noascii"};
  run.homeFiles[faults::kLayoutFile] = e2e::File("info red memoryAll");
  run.Missing("/proc/meminfo");
  e2e::Result result = e2e::RunGlimmerpaw(run);
  EXPECT_EQ(result.status, 1) << result;
  EXPECT_EQ(result.signal, 0) << result;
  // The probe runs before its segment's logo cell is written.
  EXPECT_EQ(result.out, "open /proc/meminfo: no such file or directory\n") << result;
  faults::ExpectHomeFilesUnchanged(run, result);
}

}  // namespace
