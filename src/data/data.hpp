#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sys/netif.hpp"

struct utsname;

// The system probes: each returns one fact about the machine as a text and keeps no state.
// Only two of them can end the run: an unreadable /etc/os-release and an unopenable
// /proc/meminfo (see kSystemFileExitStatus).
namespace data {

// Exit status of a run ended because a system file could not be read.
inline constexpr int kSystemFileExitStatus = 1;

// --- /etc/os-release ---------------------------------------------------------------------

// Value of `key` in an os-release text (later lines win, key and value trimmed of Unicode
// white space, value cut at its second "="), with leading and trailing double quotes removed;
// empty when the key is absent.
std::string ParseOsRelease(std::string_view text, std::string_view key);

// Value of `varname` in /etc/os-release, without control characters. When the file can't be
// read, writes the "Error: ..." line to standard output and ends the run with
// kSystemFileExitStatus (sys::RunEnd).
std::string GetDistroVariable(std::string_view varname);

// The distribution's display name: GetDistroVariable("PRETTY_NAME").
std::string GetDistro();

// --- /proc/meminfo and /proc/uptime ------------------------------------------------------

// Total memory (MemTotal), or used memory, in kibibytes from the bytes of a meminfo read.
// Used is MemTotal - MemAvailable when the key MemAvailable is among the bytes, else
// MemTotal - MemFree; a missing key counts as 0 and later lines win.
std::int64_t ParseMeminfo(std::string_view text, bool used);

// Total (used false) or used (used true) memory as formatmem text. When /proc/meminfo can't
// be opened, writes "open /proc/meminfo: ..." to standard output and ends the run with
// kSystemFileExitStatus.
std::string GetMemory(bool used);

// `input` kibibytes as whole mebibytes (truncating) followed by "MiB".
std::string formatmem(std::int64_t input);

// The text of an uptime reading before its first "."; empty when it holds no ".".
std::string ParseUptime(std::string_view text);

// Whole seconds since boot as text (the text of /proc/uptime before its first "."); empty
// when the file can't be read or holds no ".".
std::string GetUptime();

// A span of seconds as "1h 2m 5s", or "1d 1h 0m 0s" from 25 hours on.
std::string FormatTime(std::int64_t seconds);

// --- Commands and environment ------------------------------------------------------------

// A fact that comes from one tool's output: the tool (looked up in PATH unless the name holds
// a "/"; the empty name when there is nothing to run), its arguments, and what its captured
// output becomes.
struct ToolProbe {
  std::string program;
  std::vector<std::string> args;
  std::string (*fact)(std::string_view output);
};

// Runs the probe's tool now and returns its fact (of no output when it has no program).
std::string RunProbe(const ToolProbe& probe);

// The tools of the user name (`whoami`), of the window manager (`wmctrl -m`) and of the
// video adapters (`lspci -v`); their facts are the functions below with control characters
// removed. Without an X display (DISPLAY unset or empty) the window manager's probe has no
// program (the empty name), as wmctrl could only fail, and its fact is that of no output.
ToolProbe UsernameProbe();
ToolProbe WMProbe();
ToolProbe GPUProbe();

// `output` with every "\n" removed.
std::string OneLine(std::string_view output);

// Names of the video adapters from the text of `lspci -v`, run together.
std::string ExtractGpuNames(std::string_view lspciOutput);

// The names of the video adapters (`lspci -v`), without control characters.
std::string GetGPU();

// The user name as `whoami` prints it, every "\n" and other control character removed.
std::string GetUsername();

// The node name of a uname(2) answer, without control characters (what `uname -n` prints).
std::string HostnameOf(const struct utsname& names);

// The kernel's name, release and machine of a uname(2) answer joined by single blanks,
// without control characters (what `uname -srm` prints).
std::string KernelNameOf(const struct utsname& names);

// HostnameOf and KernelNameOf the system's own answer; empty fields when the call fails.
std::string GetHostname();
std::string GetKernelName();

// The first line of a `wmctrl -m` output with every "Name: " in it removed.
std::string ParseWM(std::string_view wmctrlOutput);

// The window manager's name from the first line of `wmctrl -m`, without control characters;
// empty, without running anything, when there is no X display.
std::string GetWM();

// The socket of the Wayland compositor (which names the window manager where wmctrl gives
// nothing) for the values of WAYLAND_DISPLAY and XDG_RUNTIME_DIR: the display itself when it
// begins with "/", else the runtime folder, "/" and the display; empty (nothing to ask) when
// the display is empty, or relative while the runtime folder is empty or relative.
std::string CompositorSocketPath(std::string_view display, std::string_view runtimeDir);

// The usual name of the compositor whose process has the command name `comm` (the kernel's
// first 15 bytes of the program's name): "KWin" for kwin_wayland, "GNOME Shell" for
// gnome-shell, ...; any other command name as it is, without control characters.
std::string CompositorName(std::string_view comm);

// The name of the Wayland compositor that holds the socket of WAYLAND_DISPLAY, asked through
// the socket's peer credentials without waiting and without starting any tool; empty when
// there is no such socket or its process can't be seen.
std::string GetCompositor();

// TERM_PROGRAM when set (even empty), else TERM, else empty; without control characters.
std::string GetTerminal();

// The first address in `addresses` that has an IPv4 form (4 bytes, or IPv4-mapped IPv6) and is
// not loopback (127.x.x.x), in dotted decimal; empty when there is none.
std::string SelectLocalIPv4(const std::vector<sys::AddressBytes>& addresses);

// The first non-loopback IPv4 address of the host's interfaces in dotted decimal; empty when
// there is none or the interface list can't be had.
std::string GetLocalIP();

// The value of the environment variable `name`, or empty when it is absent.
std::string EnvOrEmpty(const char* name);

// The value of SHELL, or empty when it is absent.
std::string GetShell();

// The first run of digits, each optionally followed by one ".", in a version text, scanning
// line by line, with every "\n" removed.
std::string ExtractVersion(std::string_view versionOutput);

// The home folder in the password-database text `passwdText` (lines of
// "name:password:uid:gid:comment:home:shell") of the first entry for `uid`; empty when there
// is none or its home is empty or relative.
std::string PasswdHome(std::string_view passwdText, unsigned uid);

// The value of HOME when it is set and not empty; else the effective user's home in
// /etc/passwd (read directly: the program is linked statically, where the system's other
// account sources can't be loaded); else empty.
std::string GetHome();

// Where the configuration folder is: `parent` + "/" + kConfigFolderName, unless `fallback`
// (a parent too) names a folder that exists while that one does not.
inline constexpr std::string_view kConfigFolderName = "glimmerpaw";
struct ConfigLocation {
  std::string parent;    // empty: no configuration folder at all
  std::string fallback;  // empty: none
  bool operator==(const ConfigLocation&) const = default;
};

// The configuration folder's location for these values of the home folder and
// XDG_CONFIG_HOME: under an absolute XDG_CONFIG_HOME, with $HOME/.config as the fallback;
// else under $HOME/.config; nowhere without either. Pure.
ConfigLocation ChooseConfigLocation(std::string_view home, std::string_view xdgConfigHome);

// ChooseConfigLocation for GetHome() and the environment's XDG_CONFIG_HOME.
ConfigLocation GetConfigLocation();

}  // namespace data
