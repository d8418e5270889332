/*
 * Checks the memory figures at three levels: formatting KiB as MiB, parsing meminfo text, and
 * GetMemory reading the real path. The first two are pure functions driven by tables. For the
 * third, a child process with its own mount namespace covers /proc/meminfo or all of /proc with a
 * fixture, calls GetMemory and reports the result as text, which the parent compares. The tests
 * run the child first, then leave through SKIP_UNLESS_ISOLATED if there was no namespace, and only
 * then look at the output.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <string>

#include "data/data.hpp"
#include "support/isolated_child.hpp"
#include "support/temp_dir.hpp"
#include "sys/runend.hpp"

namespace {

using testsupport::TempDir;

TEST(Formatmem, TruncatesTowardZero) {
  struct Case {
    std::int64_t kib;
    std::string_view text;
  };
  // Division drops the fraction toward zero: -1500 / 1024 is about -1.46 and gives -1, where
  // rounding down would give -2. INT64_MIN / 1024 is exactly -2^53, so the lowest input needs no
  // special case.
  const Case cases[] = {
      {0, "0MiB"},       {1023, "0MiB"},     {1024, "1MiB"},     {2047, "1MiB"},
      {2048, "2MiB"},    {-1, "0MiB"},       {-1023, "0MiB"},    {-1024, "-1MiB"},
      {-1500, "-1MiB"},  {16318412, "15935MiB"},
      {INT64_MIN, "-9007199254740992MiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(data::formatmem(c.kib), c.text) << c.kib;
}

constexpr std::string_view kTypicalMeminfo =
    "MemTotal:       16318412 kB\n"
    "MemFree:         1234567 kB\n"
    "MemAvailable:   10000000 kB\n"
    "Buffers:          500000 kB\n";

TEST(ParseMeminfo, ReadsTotalAndTotalMinusAvailableOrFree) {
  struct Case {
    std::string_view name;
    std::string text;
    std::int64_t total;
    std::int64_t used;
  };
  // The unit cases pin down that at most three "kB" are removed, in one pass over the original
  // text. "4096 kBkBkBkB" keeps one and is no number, so it counts as 0; "1kkBB" becomes "1kB",
  // which is not scanned again, and also gives 0. The NUL case passes its length of 19 because a
  // plain C string would end at the NUL. In the last case INT64_MIN - 1 wraps round to INT64_MAX.
  const Case cases[] = {
      {"typical file", std::string(kTypicalMeminfo), 16318412, 16318412 - 10000000},
      {"available counts, not free", "MemTotal: 8000 kB\nMemFree: 1000 kB\nMemAvailable: 5000 kB\n",
       8000, 3000},
      {"available before free", "MemAvailable: 5000 kB\nMemTotal: 8000 kB\nMemFree: 1000 kB\n",
       8000, 3000},
      {"available without free", "MemTotal: 8000 kB\nMemAvailable: 6000 kB", 8000, 2000},
      {"available present but no number counts as 0", "MemTotal: 8000\nMemFree: 1000\nMemAvailable: x\n",
       8000, 8000},
      {"available cut inside its key is not there", "MemTotal: 8000\nMemFree: 1000\nMemAvail", 8000,
       7000},
      {"available cut inside its value keeps the part", "MemTotal: 8000\nMemFree: 1\nMemAvailable: 50",
       8000, 7950},
      {"available key compared exactly", "MemTotal: 8000\nMemFree: 1000\nmemavailable: 1\n", 8000, 7000},
      {"no keys", "", 0, 0},
      {"zero bytes only", std::string(1024, '\0'), 0, 0},
      {"free beyond total goes negative", "MemTotal: 1000 kB\nMemFree: 3000 kB\n", 1000, -2000},
      {"missing free counts as 0", "MemTotal: 1000 kB\n", 1000, 1000},
      {"missing total counts as 0", "MemFree: 1000 kB\n", 0, -1000},
      {"later duplicate wins", "MemTotal: 1 kB\nMemFree: 1 kB\nMemTotal: 50 kB\nMemFree: 20 kB\n",
       50, 30},
      {"short text without final newline keeps its value", "MemTotal: 4096 kB\nMemFree: 1024 kB",
       4096, 3072},
      {"cut inside a line keeps the partial value", "MemTotal: 4096 kB\nMemFree: 10", 4096, 4086},
      {"cut inside the key loses it", "MemTotal: 4096 kB\nMemFr", 4096, 4096},
      {"kB three times is removed", "MemTotal: 4096 kBkBkB\n", 4096, 4096},
      {"kB four times keeps one", "MemTotal: 4096 kBkBkBkB\nMemFree: 0\n", 0, 0},
      {"kB inside the number", "MemTotal: 4kB096\n", 4096, 4096},
      {"removals look at the original only", "MemTotal: 1kkBB\n", 0, 0},
      {"no unit", "MemTotal: 4096\nMemFree: 96\n", 4096, 4000},
      {"Unicode space trimmed", "\u00a0MemTotal\u3000:\u2003 4096 kB\u00a0\n", 4096, 4096},
      {"NUL is not space", std::string("MemTotal: 4096 kB\0\n", 19), 0, 0},
      {"only the first two colon pieces count", "MemTotal: 4096 kB: 1\n", 4096, 4096},
      {"line without colon skipped", "MemTotal 9\nMemTotal: 8 kB\n", 8, 8},
      {"key compared exactly", "memtotal: 8 kB\nMemTotal : 9 kB\n", 9, 9},
      {"signed values", "MemTotal: +8 kB\nMemFree: -8 kB\n", 8, 16},
      {"not a number", "MemTotal: 8x kB\nMemFree: 1.5 kB\n", 0, 0},
      {"difference wraps instead of overflowing",
       "MemTotal: -9223372036854775808\nMemFree: 1\n", INT64_MIN, INT64_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(data::ParseMeminfo(c.text, false), c.total) << c.name;
    EXPECT_EQ(data::ParseMeminfo(c.text, true), c.used) << c.name;
  }
}

// GetMemory against a fixture put in the place of /proc/meminfo in a private mount namespace.
class GetMemoryTest : public ::testing::Test {
 protected:
  // Runs GetMemory(false) and GetMemory(true) with `contents` as /proc/meminfo and returns
  // both results separated by "|".
  std::string WithMeminfo(const std::string& contents) {
    fixtures_.Write("meminfo", contents);
    std::string source = fixtures_.path() + "/meminfo";
    // Only the output is kept, so a failed mount (exit 3) shows up as an empty string, which none
    // of the callers expects.
    return Run([&] {
      if (mount(source.c_str(), "/proc/meminfo", nullptr, MS_BIND, nullptr) != 0) _exit(3);
      testsupport::Report(data::GetMemory(false) + "|" + data::GetMemory(true));
    }).output;
  }

  // Notes a missing namespace in skipped_ instead of skipping here: GTEST_SKIP returns from the
  // function it stands in, so from a helper it could not end the test.
  testsupport::IsolatedRun Run(const std::function<void()>& body) {
    testsupport::IsolatedRun run = testsupport::RunIsolated(CLONE_NEWNS, body);
    if (!run.isolated) skipped_ = true;
    return run;
  }

  TempDir fixtures_;
  bool skipped_ = false;
};

// Has to stand in the test body itself, after the run that sets skipped_ and before the
// expectations, since without isolation the output says nothing about GetMemory.
#define SKIP_UNLESS_ISOLATED() \
  if (skipped_) GTEST_SKIP() << "no private mount namespace to be had here (as root or in a user namespace)"

TEST_F(GetMemoryTest, ReadsATypicalFile) {
  std::string got = WithMeminfo(std::string(kTypicalMeminfo));
  SKIP_UNLESS_ISOLATED();
  EXPECT_EQ(got, "15935MiB|6170MiB");  // (16318412 - 10000000) / 1024
}

TEST_F(GetMemoryTest, SeesOnlyTheFirst1024Bytes) {
  // MemFree's line is cut at byte 1024 after "MemFree: 20"; a later MemTotal is never seen.
  std::string text = "MemTotal: 102400 kB\n";
  while (text.size() + 10 <= 1013) text += "Pad: 1 kB\n";
  // The 20-byte first line and 99 pad lines make 1010 bytes, so three x follow. The line feed then
  // sits at offset 1013 and MemFree's line starts at 1014, leaving room for just "MemFree: 2"
  // within 1024 bytes. The x line has no colon and is ignored by the parser.
  text.append(1013 - text.size(), 'x');
  text += "\nMemFree: 20480 kB\nMemTotal: 1 kB\n";
  // Stops the test if the padding arithmetic drifts, as the expected 99MiB depends on the cut
  // falling right after the digit 2.
  ASSERT_EQ(text.substr(1014, 10), "MemFree: 2");
  std::string got = WithMeminfo(text);
  SKIP_UNLESS_ISOLATED();
  EXPECT_EQ(got, "100MiB|99MiB");  // 102400 - 2 kB used; the whole file would give 0MiB|80MiB
}

TEST_F(GetMemoryTest, ShortFileWithoutFinalNewlineKeepsItsLastValue) {
  std::string got = WithMeminfo("MemTotal: 4096 kB\nMemFree: 2048 kB");
  SKIP_UNLESS_ISOLATED();
  EXPECT_EQ(got, "4MiB|2MiB");
}

TEST_F(GetMemoryTest, EmptyFileGivesZero) {
  std::string got = WithMeminfo("");
  SKIP_UNLESS_ISOLATED();
  EXPECT_EQ(got, "0MiB|0MiB");
}

// A FIFO in the file's place (as some container file systems give) is opened without waiting
// for a writer, and reads as empty.
TEST_F(GetMemoryTest, FifoWithoutWriterGivesZeroAtOnce) {
  std::string fifo = fixtures_.path() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Calls Run directly because WithMeminfo writes a regular file and drops the exit status, which
  // is checked here too.
  testsupport::IsolatedRun run = Run([&] {
    if (mount(fifo.c_str(), "/proc/meminfo", nullptr, MS_BIND, nullptr) != 0) _exit(3);
    alarm(10);  // a blocking open would end the child here, with no output
    testsupport::Report(data::GetMemory(false) + "|" + data::GetMemory(true));
  });
  SKIP_UNLESS_ISOLATED();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "0MiB|0MiB");
}

TEST_F(GetMemoryTest, ReadErrorAfterOpenGivesZero) {
  // A directory opens for reading, and reading it fails.
  testsupport::IsolatedRun run = Run([] {
    // The real /proc does not allow mkdir, so a tmpfs is put over it first. The open then succeeds
    // and the read fails, which must give zero, unlike a failed open, which ends the run.
    if (mount("none", "/proc", "tmpfs", 0, nullptr) != 0) _exit(3);
    if (mkdir("/proc/meminfo", 0755) != 0) _exit(3);
    testsupport::Report(data::GetMemory(true));
  });
  SKIP_UNLESS_ISOLATED();
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "0MiB");
}

TEST_F(GetMemoryTest, UnopenableFileEndsTheRunWithOneLine) {
  testsupport::IsolatedRun run = Run([] {
    // An empty tmpfs hides /proc (unmounting it is refused in a user namespace).
    if (mount("none", "/proc", "tmpfs", 0, nullptr) != 0) _exit(3);
    testsupport::Report("before\n");
    try {
      testsupport::Report(data::GetMemory(false));
      testsupport::Report("not reached\n");
    } catch (const sys::RunEnd& end) {
      // RunEnd carries the status the program would end with. Passing it to _exit lets the parent
      // compare it, while "not reached" would appear in the output if GetMemory returned normally.
      _exit(end.status);
    }
  });
  SKIP_UNLESS_ISOLATED();
  EXPECT_EQ(run.output, "before\nopen /proc/meminfo: no such file or directory\n");
  EXPECT_EQ(run.exitStatus, data::kSystemFileExitStatus);
}

}  // namespace
