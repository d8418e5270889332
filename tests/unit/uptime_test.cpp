/*
 * Covers uptime from source to display: formatting a count of seconds, cutting the seconds out of
 * the text of /proc/uptime, and reading that file. The first two are plain table tests; the last
 * runs in a child with its own mount namespace, so that /proc can be replaced or hidden there.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>

#include <string>

#include "data/data.hpp"
#include "support/isolated_child.hpp"
#include "support/temp_dir.hpp"

namespace {

TEST(FormatTime, HoursUpToTwentyFourThenDays) {
  struct Case {
    std::int64_t seconds;
    std::string_view text;
  };
  // Days appear from 25 whole hours on: 89999 s is still "24h 59m 59s", while 90000 s becomes "1d
  // 1h 0m 0s". Negative spans are divided toward zero and each part keeps its sign, so -3725 gives
  // -1h, -2m and -5s.
  const Case cases[] = {
      {0, "0h 0m 0s"},
      {59, "0h 0m 59s"},
      {60, "0h 1m 0s"},
      {3725, "1h 2m 5s"},
      {12345, "3h 25m 45s"},
      {86399, "23h 59m 59s"},
      {86400, "24h 0m 0s"},
      {89999, "24h 59m 59s"},
      {90000, "1d 1h 0m 0s"},
      {172800, "2d 0h 0m 0s"},
      {350735, "4d 1h 25m 35s"},
      {-1, "0h 0m -1s"},
      {-61, "0h -1m -1s"},
      {-3725, "-1h -2m -5s"},
      {-90000, "-25h 0m 0s"},  // only spans above 24 hours get days
      {INT64_MAX, "106751991167300d 15h 30m 7s"},
      {INT64_MIN, "-2562047788015215h -30m -8s"},
  };
  for (const Case& c : cases) EXPECT_EQ(data::FormatTime(c.seconds), c.text) << c.seconds;
}

TEST(ParseUptime, WholeSecondsBeforeTheFirstDot) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::string_view uptime;
  };
  // Without a dot the result is empty; what precedes a dot is not checked to be a number.
  const Case cases[] = {
      {"usual", "350735.12 1400000.55\n", "350735"},
      {"no dot", "350735 1400000\n", ""},
      {"empty", "", ""},
      {"dot first", ".5 1.0\n", ""},
      {"text kept as it is", "  12 x.3", "  12 x"},
  };
  for (const Case& c : cases) EXPECT_EQ(data::ParseUptime(c.text), c.uptime) << c.name;
}

TEST(GetUptime, ReadsProcUptime) {
  struct Case {
    std::string_view name;
    bool present;  // false: /proc is hidden, so the file can't be opened
    std::string_view uptime;
  };
  const Case cases[] = {{"readable", true, "350735"}, {"unreadable", false, ""}};
  testsupport::TempDir fixtures;
  fixtures.Write("uptime", "350735.12 1400000.55\n");
  std::string source = fixtures.path() + "/uptime";
  for (const Case& c : cases) {
    testsupport::IsolatedRun run = testsupport::RunIsolated(CLONE_NEWNS, [&] {
      // An empty tmpfs hides /proc (unmounting it is refused in a user namespace).
      int done = c.present ? mount(source.c_str(), "/proc/uptime", nullptr, MS_BIND, nullptr)
                           : mount("tmpfs", "/proc", "tmpfs", 0, nullptr);
      // Leaving here reports nothing, and that differs from the "[]" of an empty uptime, so a
      // failed mount can't pass as the unreadable case.
      if (done != 0) _exit(3);
      testsupport::Report("[" + data::GetUptime() + "]");
    });
    if (!run.isolated) GTEST_SKIP() << "no private mount namespace to be had here (as root or in a user namespace)";
    EXPECT_EQ(run.output, "[" + std::string(c.uptime) + "]") << c.name;
  }
}

}  // namespace
