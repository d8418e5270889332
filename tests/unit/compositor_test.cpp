// The Wayland compositor's name: the socket path, the name table, and the look through a
// socket held by a fake compositor.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "data/data.hpp"
#include "support/fake_compositor.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "sys/unixpeer.hpp"

namespace {

using testsupport::FakeCompositor;
using testsupport::ScopedEnv;
using testsupport::TempDir;

TEST(CompositorSocketPath, AbsoluteDisplayOrUnderAnAbsoluteRuntimeFolder) {
  struct Case {
    std::string_view display;
    std::string_view runtimeDir;
    std::string_view path;
  };
  const Case cases[] = {
      {"wayland-0", "/run/user/1000", "/run/user/1000/wayland-0"},
      {"wayland-1", "/run/user/1000/", "/run/user/1000//wayland-1"},
      {"/tmp/wl/sock", "", "/tmp/wl/sock"},
      {"/tmp/wl/sock", "/run/user/1000", "/tmp/wl/sock"},
      {"/tmp/wl/sock", "relative", "/tmp/wl/sock"},
      {"wayland-0", "", ""},
      {"wayland-0", "run/user/1000", ""},
      {"wayland-0", ".", ""},
      {"", "/run/user/1000", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(data::CompositorSocketPath(c.display, c.runtimeDir), c.path)
        << "display \"" << c.display << "\", runtime folder \"" << c.runtimeDir << "\"";
  }
}

TEST(CompositorName, CommonCompositorsByTheirUsualNames) {
  struct Case {
    std::string_view comm;
    std::string_view name;
  };
  // Names that differ from the command name, and command names the kernel cut to 15 bytes.
  const Case cases[] = {
      {"kwin_wayland", "KWin"},
      {"kwin_wayland_wr", "KWin"},  // kwin_wayland_wrapper, which holds the socket
      {"gnome-shell", "GNOME Shell"},
      {"cosmic-comp", "COSMIC"},
      {"weston", "Weston"},
      {"gamescope-wl", "gamescope"},
      {"Hyprland", "Hyprland"},
      {"sway", "sway"},
  };
  for (const Case& c : cases) EXPECT_EQ(data::CompositorName(c.comm), c.name) << c.comm;
}

TEST(CompositorName, AnyOtherAsItIsWithoutControlCharacters) {
  struct Case {
    std::string_view comm;
    std::string_view name;
  };
  const Case cases[] = {
      {"tinywl", "tinywl"},
      {"swayfx", "swayfx"},              // a table name's prefix is not the name
      {"swa", "swa"},
      {"KWIN_WAYLAND", "KWIN_WAYLAND"},  // command names are compared exactly
      {"kwin_wayland_wrapper", "kwin_wayland_wrapper"},  // longer than any command name
      {"odd\x1b[7mwm", "odd[7mwm"},
      {"tab\tand\nline", "tabandline"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(data::CompositorName(c.comm), c.name) << c.comm;
}

// The peer's process id, asked in a child so that a look that waits shows as such instead of
// hanging the test: nullopt when the answer has not come within `limit`.
std::optional<pid_t> PeerPidWithin(const std::string& path, std::chrono::milliseconds limit) {
  int answer[2];
  if (::pipe(answer) != 0) return std::nullopt;
  pid_t child = ::fork();
  if (child == 0) {
    ::close(answer[0]);
    pid_t pid = sys::SocketPeerPid(path);
    ::_exit(::write(answer[1], &pid, sizeof pid) == sizeof pid ? 0 : 1);
  }
  ::close(answer[1]);
  std::optional<pid_t> result;
  pollfd ready{answer[0], POLLIN, 0};
  pid_t pid = 0;
  if (::poll(&ready, 1, static_cast<int>(limit.count())) == 1 &&
      ::read(answer[0], &pid, sizeof pid) == sizeof pid) {
    result = pid;
  }
  ::close(answer[0]);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return result;
}

// Far beyond what a look that never waits takes, even on a loaded machine.
constexpr std::chrono::milliseconds kNoWait{1500};

TEST(SocketPeerPid, TheListenersProcessAndItsName) {
  TempDir dir;
  FakeCompositor compositor(dir.path() + "/wayland-7", "sway");
  ASSERT_TRUE(compositor.listening());
  EXPECT_EQ(sys::SocketPeerPid(compositor.path()), compositor.pid());
  EXPECT_EQ(sys::ProcessName(compositor.pid()), "sway");
}

TEST(SocketPeerPid, NothingWithoutAListener) {
  TempDir dir;
  dir.Write("file", "not a socket\n");
  for (const std::string& path :
       {dir.path() + "/missing", dir.path() + "/file", dir.path(), std::string()}) {
    EXPECT_EQ(sys::SocketPeerPid(path), 0) << path;
  }
}

TEST(SocketPeerPid, AFullBacklogAnswersAtOnceWithNothing) {
  TempDir dir;
  FakeCompositor compositor(dir.path() + "/wayland-0", "weston", 0);
  ASSERT_TRUE(compositor.listening());
  ASSERT_TRUE(compositor.Fill()) << "the backlog never filled";
  EXPECT_EQ(PeerPidWithin(compositor.path(), kNoWait), 0)
      << "the look waited for a listener that never accepts";
}

TEST(SocketPeerPid, APathTooLongForASocketAddressIsNotCutShort) {
  TempDir dir;
  // A listener at the first 107 bytes of the long path: a look that cut the path to fit the
  // address would find it.
  std::string longPath = dir.path() + "/" + std::string(120, 'w');
  FakeCompositor compositor(longPath.substr(0, 107), "sway");
  ASSERT_TRUE(compositor.listening());
  EXPECT_EQ(sys::SocketPeerPid(longPath), 0);
}

TEST(ProcessName, EmptyForNoProcess) {
  EXPECT_EQ(sys::ProcessName(0), "");
  EXPECT_EQ(sys::ProcessName(-1), "");
  // Above the largest process id the kernel hands out (4194304).
  EXPECT_EQ(sys::ProcessName(4194305), "");
}

// GetCompositor with WAYLAND_DISPLAY and XDG_RUNTIME_DIR set for the test, and a fake
// compositor listening in a runtime folder of its own.
class GetCompositorTest : public ::testing::Test {
 protected:
  std::string Socket(const std::string& name) const { return runtime_.path() + "/" + name; }

  TempDir runtime_;
  ScopedEnv display_{"WAYLAND_DISPLAY", std::nullopt};
  ScopedEnv runtimeDir_{"XDG_RUNTIME_DIR", std::nullopt};
};

TEST_F(GetCompositorTest, NamesTheCompositorBehindTheSocket) {
  struct Case {
    const char* comm;
    const char* name;
  };
  const Case cases[] = {
      {"kwin_wayland", "KWin"},
      {"gnome-shell", "GNOME Shell"},
      {"tinywl", "tinywl"},
      {"odd\x1b]0;x\x07wm", "odd]0;xwm"},
  };
  for (const Case& c : cases) {
    FakeCompositor compositor(Socket("wayland-1"), c.comm);
    ASSERT_TRUE(compositor.listening()) << c.comm;
    ScopedEnv display("WAYLAND_DISPLAY", "wayland-1");
    ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.path());
    EXPECT_EQ(data::GetCompositor(), c.name) << c.comm;
  }
}

TEST_F(GetCompositorTest, AnAbsoluteDisplayNeedsNoRuntimeFolder) {
  FakeCompositor compositor(Socket("elsewhere"), "river");
  ASSERT_TRUE(compositor.listening());
  ScopedEnv display("WAYLAND_DISPLAY", compositor.path());
  EXPECT_EQ(data::GetCompositor(), "river");
  ScopedEnv runtime("XDG_RUNTIME_DIR", "/nonexistent");
  EXPECT_EQ(data::GetCompositor(), "river");
}

TEST_F(GetCompositorTest, NoLookWithoutAUsableDisplayOrRuntimeFolder) {
  FakeCompositor compositor(Socket("wayland-2"), "niri");
  ASSERT_TRUE(compositor.listening());
  // From inside the runtime folder, a relative name would reach the socket.
  struct ScopedCwd {
    explicit ScopedCwd(const std::string& dir) : old(::open(".", O_RDONLY | O_DIRECTORY)) {
      EXPECT_EQ(::chdir(dir.c_str()), 0);
    }
    ~ScopedCwd() {
      EXPECT_EQ(::fchdir(old), 0);
      ::close(old);
    }
    int old;
  } cwd(runtime_.path());
  struct Case {
    std::optional<std::string> display;
    std::optional<std::string> runtimeDir;
  };
  const Case cases[] = {
      {"wayland-2", std::nullopt},
      {"wayland-2", ""},
      {"wayland-2", "."},
      {"./wayland-2", "."},
      {"", runtime_.path()},
      {std::nullopt, runtime_.path()},
      {"wayland-9", runtime_.path()},  // no socket there
  };
  for (const Case& c : cases) {
    ScopedEnv display("WAYLAND_DISPLAY", c.display);
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtimeDir);
    EXPECT_EQ(data::GetCompositor(), "")
        << "WAYLAND_DISPLAY " << c.display.value_or("(unset)") << ", XDG_RUNTIME_DIR "
        << c.runtimeDir.value_or("(unset)");
  }
  // The same socket is found where it should be.
  ScopedEnv display("WAYLAND_DISPLAY", "wayland-2");
  ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.path());
  EXPECT_EQ(data::GetCompositor(), "niri");
}

}  // namespace
