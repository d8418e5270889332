// Files that are not regular files in the place of a configuration or logo file: reading them
// must neither wait for a writer nor read without end.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.hpp"
#include "sys/fs.hpp"

namespace {

using testsupport::TempDir;

struct NonRegularFile {
  const char* name;
  std::string (*make)(const TempDir& dir);  // makes the file and returns its path
};

void PrintTo(const NonRegularFile& file, std::ostream* stream) { *stream << file.name; }

std::string Fifo(const TempDir& dir) {
  std::string path = dir.path() + "/fifo";
  EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
  return path;
}
std::string LinkToZero(const TempDir& dir) {
  std::string path = dir.path() + "/zero";
  EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0);
  return path;
}
std::string Null(const TempDir&) { return "/dev/null"; }

// Ends the test program with SIGALRM, a failure, should a read wait or run on past 5 s.
class Deadline {
 public:
  Deadline() { alarm(5); }
  ~Deadline() { alarm(0); }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
};

class ReadNonRegularFile : public ::testing::TestWithParam<NonRegularFile> {};

TEST_P(ReadNonRegularFile, FailsAtOnceUnread) {
  TempDir dir;
  std::string path = GetParam().make(dir);
  sys::FileContents file;
  {
    Deadline deadline;
    file = sys::ReadWholeFile(path);
  }
  EXPECT_EQ(file.error, EINVAL);
  EXPECT_FALSE(file.failedAtOpen);
  EXPECT_EQ(file.data, "");
}

// A FIFO with a writer that holds it open and never writes: the read must not wait either.
TEST(ReadNonRegularFile, FifoWithASilentWriterFailsAtOnce) {
  TempDir dir;
  std::string path = Fifo(dir);
  int writer = open(path.c_str(), O_RDWR);  // read-write: opens without a reader
  ASSERT_GE(writer, 0);
  sys::FileContents file;
  {
    Deadline deadline;
    file = sys::ReadWholeFile(path);
  }
  close(writer);
  EXPECT_EQ(file.error, EINVAL);
  EXPECT_EQ(file.data, "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReadNonRegularFile,
                         ::testing::Values(NonRegularFile{"FifoWithoutWriter", Fifo},
                                           NonRegularFile{"LinkToDevZero", LinkToZero},
                                           NonRegularFile{"DevNull", Null}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
