/*
 * Checks how the local IPv4 address is chosen, first on plain byte vectors and then end to end.
 * SelectLocalIPv4 gets hand-made address lists, so its selection rules are tested without touching
 * the system. GetLocalIP runs in a child with its own network namespace, where shell commands
 * build the interfaces, and the child reports its answer back as text. Where no such namespace can
 * be had, the second test is skipped, not failed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "data/data.hpp"
#include "support/isolated_child.hpp"

namespace {

using Bytes = sys::AddressBytes;

Bytes Mapped(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, a, b, c, d};
}

const Bytes kLoopback6 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
// fd00::1 is not loopback, so a case that passes over it shows that the address family excludes
// it.
const Bytes kGlobal6 = {0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

TEST(SelectLocalIPv4, FirstNonLoopbackIPv4InOrder) {
  struct Case {
    std::string_view name;
    std::vector<Bytes> addresses;
    std::string_view ip;
  };
  const Case cases[] = {
      {"none", {}, ""},
      {"only loopback", {{127, 0, 0, 1}, kLoopback6}, ""},
      {"all of 127/8 is loopback", {{127, 9, 9, 9}}, ""},
      {"first wins", {{127, 0, 0, 1}, {192, 168, 1, 23}, {10, 0, 0, 1}}, "192.168.1.23"},
      {"IPv6 is skipped", {kGlobal6, kLoopback6, {10, 0, 0, 7}}, "10.0.0.7"},
      {"only IPv6", {kGlobal6, kLoopback6}, ""},
      {"IPv4-mapped IPv6", {kGlobal6, Mapped(172, 16, 0, 9)}, "172.16.0.9"},
      {"mapped loopback", {Mapped(127, 0, 0, 1)}, ""},
      {"near-mapped is not IPv4",
       {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xFF, 0xFF, 1, 2, 3, 4},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFE, 1, 2, 3, 4}},
       ""},
      {"other lengths are skipped", {{}, {10, 0, 0}, {10, 0, 0, 1, 2}, {8, 8, 4, 4}}, "8.8.4.4"},
      {"no leading zeros, full range", {{0, 10, 100, 255}}, "0.10.100.255"},
  };
  for (const Case& c : cases) EXPECT_EQ(data::SelectLocalIPv4(c.addresses), c.ip) << c.name;
}

// GetLocalIP in a private network namespace whose interfaces `setup` (shell commands) makes.
std::string LocalIpWith(const std::string& setup, bool& isolated) {
  testsupport::IsolatedRun run = testsupport::RunIsolated(CLONE_NEWNET, [&] {
    // A new network namespace starts with lo down, so it is brought up first. With set -e a
    // failing setup command ends in exit 3 below, which keeps a half-built network from looking
    // like a wrong answer.
    std::string script = "exec >/dev/null 2>&1; set -e; ip link set lo up; " + setup;
    if (std::system(script.c_str()) != 0) _exit(3);
    testsupport::Report(data::GetLocalIP());
  });
  isolated = run.isolated;
  if (isolated) {
    EXPECT_EQ(run.exitStatus, 0) << setup;
  }
  return run.output;
}

// A plain interface without a peer: "dummy" where the kernel has it, else a bridge.
std::string AddLink(const std::string& name) {
  // set -e does not stop at a failure on the left of ||, so the bridge gets its try. The closing
  // "; " lets callers append more commands.
  return "ip link add " + name + " type dummy || ip link add " + name + " type bridge; ip link set " +
         name + " up; ";
}

TEST(GetLocalIP, InAPrivateNetworkNamespace) {
  struct Case {
    std::string_view name;
    std::string setup;
    std::string_view ip;
  };
  const Case cases[] = {
      {"only loopback", "", ""},
      {"several IPv4 in the system's order",
       AddLink("d0") + AddLink("d1") + "ip addr add 10.9.0.2/16 dev d1; ip addr add 10.1.2.3/24 dev d0; "
                                       "ip addr add 10.1.2.4/24 dev d0",
       "10.1.2.3"},
      {"IPv6 only", AddLink("d0") + "ip addr add fd00::5/64 dev d0 nodad", ""},
      {"IPv6 before IPv4", AddLink("d0") + AddLink("d1") +
                               "ip addr add fd00::5/64 dev d0 nodad; ip addr add 192.168.1.23/24 dev d1",
       "192.168.1.23"},
      {"extra loopback address", "ip addr add 127.5.5.5/8 dev lo", ""},
      {"prefix dropped", AddLink("d0") + "ip addr add 192.168.1.23/32 dev d0", "192.168.1.23"},
  };
  for (const Case& c : cases) {
    bool isolated = false;
    std::string ip = LocalIpWith(c.setup, isolated);
    if (!isolated) GTEST_SKIP() << "no private network namespace to be had here (as root or in a user namespace)";
    EXPECT_EQ(ip, c.ip) << c.name;
  }
}

}  // namespace
