// Creating a configuration file whole on file systems of every kind: with nameless files,
// with hard links and a non-replacing rename, with only one of these, and with none of them.
// The calls that tell these apart are replaced through the creation seam.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/dir_entries.hpp"
#include "support/temp_dir.hpp"
#include "sys/fs.hpp"
#include "sys/signals.hpp"

namespace {

using testsupport::Entries;
using testsupport::TempDir;

// Puts the real calls back however the test ends.
class SeamGuard {
 public:
  SeamGuard() = default;
  ~SeamGuard() { sys::ActiveCreationCalls() = sys::DefaultCreationCalls(); }
  SeamGuard(const SeamGuard&) = delete;
  SeamGuard& operator=(const SeamGuard&) = delete;
};

int NoNamelessFiles(int, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}
int NoHardLinks(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}
int NoRenameWithoutReplacing(int, const char*, const char*) {
  errno = EINVAL;
  return -1;
}

// What the folder held while the file's bytes were being written, and a fault to act out then.
std::string watchedDir;
std::set<std::string> seenWhileWriting;
int writeFault = 0;         // an errno to fail the write with, or 0
bool stopWhileWriting = false;  // raise SIGTERM in the middle of the write

ssize_t WatchingWrite(int fd, const void* data, std::size_t size) {
  seenWhileWriting = Entries(watchedDir);
  if (stopWhileWriting) {
    // Half the bytes first, so a file in place would be left partial.
    ssize_t half = ::write(fd, data, size / 2);
    (void)half;
    ::raise(SIGTERM);
  }
  if (writeFault != 0) {
    errno = writeFault;
    return -1;
  }
  return ::write(fd, data, size);
}

enum class FileSystem { Full, NoNameless, OnlyRename, OnlyLinks, NoLinksNoRename };

struct CreationCase {
  const char* name;
  FileSystem fileSystem;
  bool namedWhileWriting;  // a name of any kind in the folder while the bytes are written
};

void PrintTo(const CreationCase& c, std::ostream* stream) { *stream << c.name; }

void ActOut(FileSystem fileSystem) {
  sys::CreationCalls& calls = sys::ActiveCreationCalls();
  calls = sys::DefaultCreationCalls();
  calls.write = WatchingWrite;
  if (fileSystem != FileSystem::Full) calls.openNameless = NoNamelessFiles;
  if (fileSystem == FileSystem::OnlyRename || fileSystem == FileSystem::NoLinksNoRename) {
    calls.linkat = NoHardLinks;
  }
  if (fileSystem == FileSystem::OnlyLinks || fileSystem == FileSystem::NoLinksNoRename) {
    calls.renameNoReplace = NoRenameWithoutReplacing;
  }
}

class CreateOn : public ::testing::TestWithParam<CreationCase> {
 protected:
  void SetUp() override {
    watchedDir = dir_.path();
    seenWhileWriting.clear();
    writeFault = 0;
    stopWhileWriting = false;
    ActOut(GetParam().fileSystem);
  }
  TempDir dir_;
  SeamGuard guard_;
  std::string path_ = dir_.path() + "/conf";
  sys::Descriptor folder_ = sys::OpenFolder(AT_FDCWD, dir_.path()).fd;
};

TEST_P(CreateOn, TheFileIsWholeAndNothingElseIsLeft) {
  mode_t old = umask(027);
  EXPECT_EQ(sys::CreateFileWhole(folder_.get(), "conf", "layout text"), 0);
  umask(old);
  EXPECT_EQ(dir_.Read("conf"), "layout text");
  EXPECT_EQ(Entries(dir_.path()), std::set<std::string>{"conf"});
  struct stat st;
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(!seenWhileWriting.empty(), GetParam().namedWhileWriting)
      << "entries while writing: " << seenWhileWriting.size();
}

TEST_P(CreateOn, AnExistingFileIsLeftAsItWas) {
  dir_.Write("conf", "mine");
  EXPECT_EQ(sys::CreateFileWhole(folder_.get(), "conf", "layout text"), EEXIST);
  EXPECT_EQ(dir_.Read("conf"), "mine");
  EXPECT_EQ(Entries(dir_.path()), std::set<std::string>{"conf"});
}

TEST_P(CreateOn, AFailedWriteLeavesNothing) {
  writeFault = ENOSPC;
  EXPECT_EQ(sys::CreateFileWhole(folder_.get(), "conf", "layout text"), ENOSPC);
  EXPECT_EQ(Entries(dir_.path()), std::set<std::string>{});
}

TEST_P(CreateOn, AStopSignalWhileWritingLeavesNothing) {
  pid_t child = fork();
  if (child == 0) {
    sys::InstallSignalHandlers();
    stopWhileWriting = true;
    sys::CreateFileWhole(folder_.get(), "conf", "layout text");
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(Entries(dir_.path()), std::set<std::string>{});
}

// One byte at a time with a pause after each, so that a kill at a random moment falls as
// often inside the writing as around it.
ssize_t SlowWrite(int fd, const void* data, std::size_t size) {
  if (size == 0) return 0;
  timespec pause{0, 20000};
  nanosleep(&pause, nullptr);
  return ::write(fd, data, 1);
}

// SIGKILL, which no handler sees, at random moments of a creation; then what the next run
// does first. What is left is the whole file or nothing: no temporary, marker or part.
TEST_P(CreateOn, SigkillAtAnyMomentLeavesTheWholeFileOrNothing) {
  constexpr int kRuns = 40;
  const std::string text(100, 'x');
  auto createInChild = [&](int folder) {
    pid_t child = fork();
    if (child == 0) {
      sys::ActiveCreationCalls().write = SlowWrite;
      sys::CreateFileWhole(folder, "conf", text);
      _exit(0);
    }
    return child;
  };
  // How long one whole creation takes here (the middle of three), so that the kills spread
  // over all of its steps.
  std::vector<long> takesUs;
  for (int i = 0; i < 3; ++i) {
    TempDir dir;
    sys::Descriptor folder = sys::OpenFolder(AT_FDCWD, dir.path()).fd;
    auto start = std::chrono::steady_clock::now();
    pid_t child = createInChild(folder.get());
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    takesUs.push_back(static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::steady_clock::now() - start)
                                            .count()));
    ASSERT_EQ(dir.Read("conf"), text);
  }
  std::sort(takesUs.begin(), takesUs.end());
  const long wholeUs = takesUs[1];
  std::mt19937 random(static_cast<unsigned>(GetParam().fileSystem) * 7919u + 17u);
  std::uniform_int_distribution<long> delayUs(0, wholeUs + wholeUs / 5);
  int killedMidway = 0;
  for (int run = 0; run < kRuns; ++run) {
    TempDir dir;
    sys::Descriptor folder = sys::OpenFolder(AT_FDCWD, dir.path()).fd;
    ASSERT_TRUE(folder.valid());
    pid_t child = createInChild(folder.get());
    timespec delay{0, delayUs(random) * 1000};
    nanosleep(&delay, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status)) ++killedMidway;
    sys::RemoveLeftovers(folder.get());  // what the next run does first
    std::set<std::string> left = Entries(dir.path());
    if (left.empty()) continue;
    EXPECT_EQ(left, std::set<std::string>{"conf"}) << "run " << run;
    EXPECT_EQ(dir.Read("conf"), text) << "run " << run;
  }
  // Most kills land before the end; under heavy load fewer may, but never so few that the
  // creation's steps went untried.
  EXPECT_GT(killedMidway, kRuns / 4) << "too few kills landed before the creation ended";
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, CreateOn,
    ::testing::Values(CreationCase{"NamelessFiles", FileSystem::Full, false},
                      CreationCase{"HardLinksAndRename", FileSystem::NoNameless, true},
                      CreationCase{"NonReplacingRenameOnly", FileSystem::OnlyRename, true},
                      CreationCase{"HardLinksWithoutNonReplacingRename", FileSystem::OnlyLinks,
                                   true},
                      CreationCase{"NoLinksNoRename", FileSystem::NoLinksNoRename, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The link of a nameless file failing for want of hard links: the named ways are tried next.
TEST(CreateFileWhole, ANamelessFileThatCannotBeLinkedFallsBack) {
  TempDir dir;
  SeamGuard guard;
  sys::ActiveCreationCalls().linkat = NoHardLinks;
  sys::Descriptor folder = sys::OpenFolder(AT_FDCWD, dir.path()).fd;
  EXPECT_EQ(sys::CreateFileWhole(folder.get(), "colors", "red 1 2 3"), 0);
  EXPECT_EQ(dir.Read("colors"), "red 1 2 3");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"colors"});
}

TEST(ReplaceFileWhole, AFailedWriteLeavesTheOldTextAndNoTemporary) {
  TempDir dir;
  SeamGuard guard;
  dir.Write("colors", "old");
  watchedDir = dir.path();
  writeFault = EDQUOT;
  stopWhileWriting = false;
  sys::ActiveCreationCalls().write = WatchingWrite;
  sys::Descriptor folder = sys::OpenFolder(AT_FDCWD, dir.path()).fd;
  EXPECT_EQ(sys::ReplaceFileWhole(folder.get(), "colors", "new"), EDQUOT);
  writeFault = 0;
  EXPECT_EQ(dir.Read("colors"), "old");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"colors"});
}

}  // namespace
