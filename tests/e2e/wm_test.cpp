// The wm line end to end: wmctrl's answer, and where it gives nothing, the Wayland compositor
// behind WAYLAND_DISPLAY (a fake one listening on a socket of its own).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "harness.hpp"
#include "support/fake_compositor.hpp"
#include "support/temp_dir.hpp"

namespace {

using ::testing::ElementsAre;

// How wmctrl behaves in the run.
enum class Wmctrl { Missing, Failing, Silent, Naming };

struct WmCase {
  const char* name;
  Wmctrl wmctrl;
  const char* comm;  // the fake compositor's command name; nullptr for none
  // Sets WAYLAND_DISPLAY and XDG_RUNTIME_DIR from the runtime folder and the socket's name.
  std::function<void(e2e::Run&, const std::string& runtime, const std::string& socket)> display;
  std::string wm;    // the value on the wm line
  bool fullBacklog = false;  // the compositor's backlog is full when the run starts
};

void PrintTo(const WmCase& c, std::ostream* stream) { *stream << c.name; }

void Relative(e2e::Run& run, const std::string& runtime, const std::string& socket) {
  run.env["WAYLAND_DISPLAY"] = socket;
  run.env["XDG_RUNTIME_DIR"] = runtime;
}
void Absolute(e2e::Run& run, const std::string& runtime, const std::string& socket) {
  run.env["WAYLAND_DISPLAY"] = runtime + "/" + socket;
}
void NoRuntimeFolder(e2e::Run& run, const std::string&, const std::string& socket) {
  run.env["WAYLAND_DISPLAY"] = socket;
}
void NoDisplay(e2e::Run& run, const std::string& runtime, const std::string&) {
  run.env["XDG_RUNTIME_DIR"] = runtime;
}

class WmLineTest : public e2e::SandboxTest, public ::testing::WithParamInterface<WmCase> {};

TEST_P(WmLineTest, ShowsWmctrlsNameOrElseTheCompositors) {
  const WmCase& c = GetParam();
  testsupport::TempDir runtime;
  const std::string socket = "wayland-1";
  std::optional<testsupport::FakeCompositor> compositor;
  if (c.comm != nullptr) {
    compositor.emplace(runtime.path() + "/" + socket, c.comm, c.fullBacklog ? 0 : 16);
    ASSERT_TRUE(compositor->listening());
    if (c.fullBacklog) {
      ASSERT_TRUE(compositor->Fill());
    }
  }
  e2e::Run run;
  switch (c.wmctrl) {
    case Wmctrl::Missing:
      run.tools.erase("wmctrl");
      run.Missing("/usr/bin/wmctrl").Missing("/bin/wmctrl");
      break;
    case Wmctrl::Failing:
      run.tools["wmctrl"] = "echo 'Cannot open display.' >&2; exit 1";
      break;
    case Wmctrl::Silent:
      run.tools["wmctrl"] = "exit 0";
      break;
    case Wmctrl::Naming:
      break;  // the default fake names testwm
  }
  c.display(run, runtime.path(), socket);
  run.homeFiles[".config/glimmerpaw/conf"] = "print * WM:\ninfoln * wm";
  run.args = {"--noascii", "--nouwu"};
  e2e::Result result = e2e::RunGlimmerpaw(run);
  ASSERT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.out, "  WM:\x1b[0m" + c.wm + "\x1b[0m\n") << result;
  EXPECT_EQ(result.err, "");
  // The compositor is asked without any tool: wmctrl is the only one started.
  if (c.wmctrl == Wmctrl::Missing) {
    EXPECT_THAT(result.calls, ::testing::IsEmpty());
  } else {
    EXPECT_THAT(result.calls, ElementsAre("wmctrl -m"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WmLineTest,
    ::testing::Values(
        WmCase{"FailingWmctrlUnderSway", Wmctrl::Failing, "sway", Relative, "sway"},
        WmCase{"FailingWmctrlUnderKWin", Wmctrl::Failing, "kwin_wayland", Relative, "KWin"},
        WmCase{"MissingWmctrlUnderGnomeShell", Wmctrl::Missing, "gnome-shell", Relative,
               "GNOME Shell"},
        WmCase{"SilentWmctrlUnderAnUnknownCompositor", Wmctrl::Silent, "tinywl", Relative,
               "tinywl"},
        WmCase{"ControlCharactersOfTheCommandNameAreDropped", Wmctrl::Failing, "x\x1b[2Jwm",
               Relative, "x[2Jwm"},
        WmCase{"AbsoluteDisplayWithoutRuntimeFolder", Wmctrl::Failing, "niri", Absolute, "niri"},
        WmCase{"RelativeDisplayWithoutRuntimeFolder", Wmctrl::Failing, "niri", NoRuntimeFolder,
               ""},
        WmCase{"NoDisplay", Wmctrl::Failing, "niri", NoDisplay, ""},
        WmCase{"NoSocket", Wmctrl::Failing, nullptr, Relative, ""},
        // A look that waited for room would hang until the run is killed.
        WmCase{"FullBacklog", Wmctrl::Failing, "sway", Relative, "", true},
        WmCase{"WmctrlsNameStands", Wmctrl::Naming, "sway", Relative, std::string(e2e::kWindowManager)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
