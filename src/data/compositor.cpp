#include <string>
#include <string_view>

#include "data/data.hpp"
#include "sys/controls.hpp"
#include "sys/unixpeer.hpp"

namespace data {
namespace {

// The kernel keeps the first 15 bytes of a program's name as its command name.
constexpr std::size_t kCommBytes = 15;

struct Compositor {
  std::string_view program;  // the executable's name, as it is installed
  std::string_view name;     // what is shown: the name an X window manager query gives where
                             // the compositor answers one, else the project's own spelling
};

constexpr Compositor kCompositors[] = {
    {"kwin_wayland", "KWin"},
    {"kwin_wayland_wrapper", "KWin"},  // holds the socket and starts kwin_wayland
    {"gnome-shell", "GNOME Shell"},
    {"mutter", "Mutter"},
    {"cosmic-comp", "COSMIC"},
    {"Hyprland", "Hyprland"},
    {"sway", "sway"},
    {"river", "river"},
    {"wayfire", "wayfire"},
    {"niri", "niri"},
    {"labwc", "labwc"},
    {"weston", "Weston"},
    {"hikari", "hikari"},
    {"dwl", "dwl"},
    {"cage", "cage"},
    {"gamescope", "gamescope"},
    {"gamescope-wl", "gamescope"},
    {"enlightenment", "Enlightenment"},
    {"mango", "mango"},
    {"phoc", "phoc"},
    {"miracle-wm", "miracle-wm"},
    {"jay", "jay"},
    {"qtile", "qtile"},
};

}  // namespace

std::string CompositorSocketPath(std::string_view display, std::string_view runtimeDir) {
  if (display.empty()) return {};
  if (display.front() == '/') return std::string(display);
  // A relative runtime folder would name a socket below wherever the run was started.
  if (runtimeDir.empty() || runtimeDir.front() != '/') return {};
  std::string path(runtimeDir);
  path += '/';
  path += display;
  return path;
}

std::string CompositorName(std::string_view comm) {
  for (const Compositor& known : kCompositors) {
    if (known.program.substr(0, kCommBytes) == comm) return std::string(known.name);
  }
  return sys::WithoutControls(comm);
}

std::string GetCompositor() {
  std::string path =
      CompositorSocketPath(EnvOrEmpty("WAYLAND_DISPLAY"), EnvOrEmpty("XDG_RUNTIME_DIR"));
  if (path.empty()) return {};
  pid_t pid = sys::SocketPeerPid(path);
  if (pid == 0) return {};
  return CompositorName(sys::ProcessName(pid));
}

}  // namespace data
