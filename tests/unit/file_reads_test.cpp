// Bounded reads of whatever opens for reading in the place of a configuration, logo or system
// file: the read stops at its size limit and its time limit, never waits for a FIFO's writer,
// and never sizes a buffer from what the file's status claims.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "support/temp_dir.hpp"
#include "sys/fs.hpp"

namespace {

using testsupport::TempDir;

// Ends the test program with SIGALRM, a failure, should a read wait or run on past 10 s.
class Deadline {
 public:
  Deadline() { alarm(10); }
  ~Deadline() { alarm(0); }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
};

sys::FileContents ReadWithin(const std::string& path, sys::ReadLimits limits = {}) {
  Deadline deadline;
  return sys::ReadWholeFile(path, limits);
}

constexpr std::size_t kMiB = sys::kMaxFileBytes;
static_assert(kMiB == 1048576);

// A short wait, so the cases that wait out their limit take little time.
constexpr sys::ReadLimits kShortWait{sys::kMaxFileBytes, 200};

struct ReadCase {
  const char* name;
  std::string (*make)(const TempDir& dir);  // makes the file and returns its path
  std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* stream) { *stream << c.name; }

std::string Fifo(const TempDir& dir) {
  std::string path = dir.path() + "/fifo";
  EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
  // The new FIFO may have the inode of one whose wait ran out in an earlier test.
  sys::ForgetTimedOutFiles();
  return path;
}

// A FIFO in `dir` held open by a writer that writes only what the test tells it to.
class SilentWriter {
 public:
  explicit SilentWriter(const TempDir& dir) : path_(Fifo(dir)), fd_(open(path_.c_str(), O_RDWR)) {}
  ~SilentWriter() { close(fd_); }
  SilentWriter(const SilentWriter&) = delete;
  SilentWriter& operator=(const SilentWriter&) = delete;
  const std::string& path() const { return path_; }
  bool ok() const { return fd_ >= 0; }
  bool Write(std::string_view text) const {
    return write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

 private:
  std::string path_;
  int fd_;
};

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// The readers' deadlines count whole milliseconds of the monotonic clock, and Since cuts off
// the part of a millisecond: a full wait of `ms` can show as one millisecond less.
std::chrono::milliseconds AtLeast(std::int64_t ms) { return std::chrono::milliseconds(ms - 1); }

// CPU time (user and system) of the calling thread.
std::chrono::microseconds ThreadCpu() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}
std::string Linked(const TempDir& dir, const char* target) {
  std::string path = dir.path() + "/link";
  EXPECT_EQ(symlink(target, path.c_str()), 0);
  return path;
}
std::string ThreeMegabytes(const TempDir& dir) {
  std::string text(3 * kMiB, 'q');
  text[12345] = '\0';
  dir.Write("big", text);
  return dir.path() + "/big";
}

class ReadFile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFile, TheContentIsWhatCameWithinTheLimits) {
  TempDir dir;
  std::string path = GetParam().make(dir);
  sys::FileContents file = ReadWithin(path, kShortWait);
  EXPECT_EQ(file.error, 0);
  EXPECT_FALSE(file.failedAtOpen);
  // By size first: a megabyte is no use in a report.
  ASSERT_EQ(file.data.size(), GetParam().expected.size());
  EXPECT_TRUE(file.data == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadFile,
    ::testing::Values(
        ReadCase{"LongRegularFileGivesItsFirstMegabyte", ThreeMegabytes,
                 [] {
                   std::string first(kMiB, 'q');
                   first[12345] = '\0';
                   return first;
                 }()},
        ReadCase{"FifoWithoutWriterIsEmpty", Fifo, ""},
        ReadCase{"LinkToDevZeroGivesAMegabyte",
                 [](const TempDir& dir) { return Linked(dir, "/dev/zero"); },
                 std::string(kMiB, '\0')},
        ReadCase{"DevNullIsEmpty", [](const TempDir&) { return std::string("/dev/null"); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFile, AFolderFailsAtTheReadAndAMissingFileAtTheOpen) {
  TempDir dir;
  sys::FileContents folder = ReadWithin(dir.path());
  EXPECT_EQ(folder.error, EISDIR);
  EXPECT_FALSE(folder.failedAtOpen);
  EXPECT_EQ(folder.data, "");
  sys::FileContents missing = ReadWithin(dir.path() + "/missing");
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_TRUE(missing.failedAtOpen);
}

// A terabyte that takes no room, and a file of size 0 in its status that never ends: neither
// is allocated for in full nor read to its end.
TEST(ReadFile, SparseTerabyteAndEndlessProcFileGiveAMegabyte) {
  TempDir dir;
  std::string sparse = dir.path() + "/sparse";
  int fd = open(sparse.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  bool made = ftruncate(fd, off_t{1} << 40) == 0;
  close(fd);
  if (made) {
    sys::FileContents file = ReadWithin(sparse);
    EXPECT_EQ(file.error, 0);
    EXPECT_EQ(file.data, std::string(kMiB, '\0'));
  }
  sys::FileContents pagemap = ReadWithin(Linked(dir, "/proc/self/pagemap"));
  EXPECT_EQ(pagemap.error, 0);
  EXPECT_EQ(pagemap.data.size(), kMiB);
  if (!made) GTEST_SKIP() << "no sparse terabyte file on this file system";
}

// A writer that holds the FIFO open: what it wrote is the content once the wait runs out.
TEST(ReadFile, FifoWithAWriterThatStopsGivesWhatWasWritten) {
  TempDir dir;
  std::string path = Fifo(dir);
  int writer = open(path.c_str(), O_RDWR);  // read-write: opens without a reader
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "A\nB\n", 4), 4);
  sys::FileContents file = ReadWithin(path, kShortWait);
  close(writer);
  EXPECT_EQ(file.error, 0);
  EXPECT_EQ(file.data, "A\nB\n");
}

// What a process substitution or a piped standard input is: a pipe reached through /proc.
TEST(ReadFile, PipeThroughItsProcPathIsReadToItsEnd) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "A\nB\n", 4), 4);
  close(ends[1]);
  sys::FileContents file = ReadWithin("/proc/self/fd/" + std::to_string(ends[0]));
  close(ends[0]);
  EXPECT_EQ(file.error, 0);
  EXPECT_EQ(file.data, "A\nB\n");
}

// A writer that sends a byte now and then, for ever: the wait is one limit for the whole read,
// not one per byte.
TEST(ReadFile, ATricklingWriterIsCutOffAtTheOneTimeLimit) {
  TempDir dir;
  std::string path = Fifo(dir);
  int writer = open(path.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop) {
      if (write(writer, "x", 1) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  sys::FileContents file = ReadWithin(path, {sys::kMaxFileBytes, 300});
  stop = true;
  trickle.join();
  close(writer);
  EXPECT_EQ(file.error, 0);
  EXPECT_FALSE(file.data.empty());
  EXPECT_EQ(file.data.find_first_not_of('x'), std::string::npos);
}

TEST(ReadFile, TheSizeLimitHolds) {
  TempDir dir;
  dir.Write("text", std::string(100, 'a'));
  sys::FileContents file = ReadWithin(dir.path() + "/text", {10, 0});
  EXPECT_EQ(file.error, 0);
  EXPECT_EQ(file.data, std::string(10, 'a'));
}

TEST(ReadFileStart, OneBoundedReadWithoutWaitingForAWriter) {
  TempDir dir;
  dir.Write("long", std::string(5000, 'm'));
  sys::FileContents start = sys::ReadFileStart(dir.path() + "/long", 1024);
  EXPECT_EQ(start.error, 0);
  EXPECT_EQ(start.data, std::string(1024, 'm'));
  Deadline deadline;
  sys::FileContents fifo = sys::ReadFileStart(Fifo(dir), 1024);
  EXPECT_EQ(fifo.error, 0);
  EXPECT_EQ(fifo.data, "");
  sys::FileContents missing = sys::ReadFileStart(dir.path() + "/missing", 1024);
  EXPECT_TRUE(missing.failedAtOpen);
  EXPECT_EQ(missing.error, ENOENT);
}

// A silent writer costs its wait once per run, through either reader: later reads of the same
// FIFO, under any name, take what is there at once, and only a reset makes them wait again.
TEST(ReadFile, AFileWhoseWaitRanOutIsNotWaitedForAgain) {
  TempDir dir;
  SilentWriter fifo(dir);
  ASSERT_TRUE(fifo.ok());
  const std::string link = Linked(dir, fifo.path().c_str());
  Deadline deadline;
  Clock::time_point start = Clock::now();
  EXPECT_EQ(sys::ReadWholeFile(fifo.path(), kShortWait).data, "");
  EXPECT_GE(Since(start), AtLeast(kShortWait.waitMs));
  // A wait of 3 s each, were they taken.
  start = Clock::now();
  EXPECT_EQ(sys::ReadWholeFile(link).data, "");
  EXPECT_EQ(sys::ReadFileStart(fifo.path(), 1024).data, "");
  ASSERT_TRUE(fifo.Write("MemTotal: 1 kB\n"));
  EXPECT_EQ(sys::ReadWholeFile(fifo.path()).data, "MemTotal: 1 kB\n");
  EXPECT_LT(Since(start), std::chrono::milliseconds(1000));
  sys::ForgetTimedOutFiles();
  start = Clock::now();
  EXPECT_EQ(sys::ReadWholeFile(fifo.path(), kShortWait).data, "");
  EXPECT_GE(Since(start), AtLeast(kShortWait.waitMs));
}

// Waiting on a silent writer sleeps in poll: the thread spends next to no CPU time on it.
TEST(ReadFile, WaitingOnASilentWriterSpendsNoCpu) {
  TempDir dir;
  SilentWriter fifo(dir);
  ASSERT_TRUE(fifo.ok());
  Deadline deadline;
  std::chrono::microseconds before = ThreadCpu();
  Clock::time_point start = Clock::now();
  EXPECT_EQ(sys::ReadWholeFile(fifo.path(), {sys::kMaxFileBytes, 500}).data, "");
  EXPECT_GE(Since(start), AtLeast(500));
  EXPECT_LT(ThreadCpu() - before, std::chrono::milliseconds(100));
}

// The start of a file is one read: what a live writer has written is taken at once, without
// waiting for more.
TEST(ReadFileStart, TakesWhatALiveWriterWroteWithoutWaitingForMore) {
  TempDir dir;
  SilentWriter fifo(dir);
  ASSERT_TRUE(fifo.ok());
  ASSERT_TRUE(fifo.Write("MemTotal: 1 kB\n"));
  Deadline deadline;
  Clock::time_point start = Clock::now();
  EXPECT_EQ(sys::ReadFileStart(fifo.path(), 1024, 5000).data, "MemTotal: 1 kB\n");
  EXPECT_LT(Since(start), std::chrono::milliseconds(1000));
}

}  // namespace
