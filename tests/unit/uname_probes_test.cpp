// The host's names come from one uname(2) call, not from running uname: the node name
// (hostname) and the kernel's name, release and machine (kernelname), exactly as the system's
// own `uname -n` and `uname -srm` print them, without control characters.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "data/data.hpp"
#include "support/isolated_child.hpp"
#include "support/system_uname.hpp"
#include "support/tool_path.hpp"

namespace {

template <std::size_t N>
void Fill(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

TEST(UnameAnswer, FieldsAreJoinedAndCleaned) {
  struct Case {
    const char* name;
    std::string_view sysname, release, machine, nodename;
    std::string kernel, host;
  };
  const Case cases[] = {
      {"usual", "Linux", "6.1.0-18-amd64", "x86_64", "box", "Linux 6.1.0-18-amd64 x86_64", "box"},
      {"controls", "Linux", "6.1\x1b[2J", "arm\x07", "a\x1b]0;t\x07z\n", "Linux 6.1[2J arm",
       "a]0;tz"},
      {"C1 and invalid bytes", "L\xc2\x9bx", "6", "m", "caf\xc3\xa9 \xff", "Lx 6 m",
       "caf\xc3\xa9 \xef\xbf\xbd"},
      {"empty fields", "", "", "", "", "  ", ""},
  };
  for (const Case& c : cases) {
    struct utsname names {};
    Fill(names.sysname, c.sysname);
    Fill(names.release, c.release);
    Fill(names.machine, c.machine);
    Fill(names.nodename, c.nodename);
    EXPECT_EQ(data::KernelNameOf(names), c.kernel) << c.name;
    EXPECT_EQ(data::HostnameOf(names), c.host) << c.name;
  }
}

TEST(UnameAnswer, AFieldWithoutItsTerminatingZeroStopsAtItsEnd) {
  struct utsname names {};
  std::memset(names.nodename, 'n', sizeof names.nodename);
  std::memset(names.domainname, 'd', sizeof names.domainname);
  EXPECT_EQ(data::HostnameOf(names), std::string(sizeof names.nodename, 'n'));
}

using UnameProbeTest = testsupport::ToolPathTest;

// In a UTS namespace of its own, the host name is set to odd bytes (sethostname takes any);
// the probes must agree with what the system's uname prints there, less control characters,
// and must not run the uname found on PATH.
TEST_F(UnameProbeTest, AgreesWithTheSystemsUnameForAnOddHostName) {
  const std::string marker = tools_.path() + "/uname.ran";
  tools_.WriteScript("uname", "touch '" + marker + "'\necho from-the-tool\n");
  struct Case {
    std::string hostname;
    std::string shown;
  };
  const Case cases[] = {
      {"plain-box", "plain-box"},
      {"odd\x1b]0;title\x07host\nname", "odd]0;titlehostname"},
      {"tab\there\x7f\xc2\x9b" "csi \xc3\xa9\xff", "tabherecsi \xc3\xa9\xef\xbf\xbd"},
      {std::string(64, 'x'), std::string(64, 'x')},
  };
  for (const Case& c : cases) {
    testsupport::IsolatedRun run = testsupport::RunIsolated(CLONE_NEWUTS, [&] {
      if (::sethostname(c.hostname.data(), c.hostname.size()) != 0) _exit(3);
      std::string report = testsupport::SystemUname("-n");
      report += '\0';
      report += data::GetHostname();
      report += '\0';
      report += testsupport::SystemUname("-srm");
      report += '\0';
      report += data::GetKernelName();
      testsupport::Report(report);
    });
    if (!run.isolated) GTEST_SKIP() << "needs a private UTS namespace (root or user namespaces)";
    ASSERT_EQ(run.exitStatus, 0) << "could not set the host name";
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
      std::size_t end = run.output.find('\0', start);
      parts.push_back(run.output.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    ASSERT_EQ(parts.size(), 4u) << run.output;
    EXPECT_EQ(parts[0], c.hostname + "\n") << "the system's uname, host name set";
    EXPECT_EQ(parts[1], c.shown);
    ASSERT_TRUE(parts[2].ends_with("\n")) << parts[2];
    EXPECT_EQ(parts[3], parts[2].substr(0, parts[2].size() - 1));
  }
  EXPECT_NE(access(marker.c_str(), F_OK), 0) << "the uname on PATH was run";
}

}  // namespace
