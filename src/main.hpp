#pragma once

#include <span>
#include <string>
#include <string_view>

#include "data/data.hpp"

// The program's own stages (the package main). The entry point calls them in order; the
// tests call them one at a time.

// With --help, writes the help text to standard error and ends the run with status 0.
void runpage();

// With --version (and no --help), writes the version line to standard output and ends the
// run with status 0.
void versionpage();

// Creates the level above the configuration folder ($HOME/.config or $XDG_CONFIG_HOME; one
// level, mode 0777 before the umask) when start-up found it missing; does nothing in every
// other case.
void checkforconfigfolder();

// The layout used when the layout file is missing (written into it) and under --noconf.
inline constexpr std::string_view defaultconfig =
    "println green glimmerpawh \U0001F525\n"
    "info white username\n"
    "print blue @\n"
    "infoln blue hostname\n"
    "print white|space=12 uptime:\n"
    "infoln red uptime\n"
    "print white|space=12 shell:\n"
    "infoln blue shell\n"
    "print white|space=12 distro:\n"
    "infoln blue distro\n"
    "print white|space=12 terminal:\n"
    "infoln blue terminal\n"
    "print white|space=12 WM:\n"
    "infoln blue wm\n"
    "print white|space=12 memory:\n"
    "info blue memoryUsed\n"
    "print white /\n"
    "infoln blue memoryAll";

// One entry of the information keyword table: the keyword and the probe that answers it,
// for a keyword answered by a tool, that tool (started ahead by InterpretLayout), and the
// probe asked instead when that value is empty.
struct InfoGetter {
  std::string_view keyword;
  std::string (*getter)();
  data::ToolProbe (*tool)() = nullptr;
  std::string (*whenEmpty)() = nullptr;
};

// The 12 information keywords of the layout file and their getters, in table order.
std::span<const InfoGetter> infoGetters();

// Test seam: makes handlePrint look keywords up in `table` instead (an empty span restores
// the real table).
void SetInfoGetters(std::span<const InfoGetter> table);

// Carries out one usable layout line: "print", "println", "info" or "infoln"; any other
// action does nothing at all.
void handlePrint(std::string_view action, std::string_view format, std::string_view rest);

// Cuts a layout text into lines at "\n" and words at every blank, and hands each line of three
// words or more to handlePrint as action, format specifier and the rest rejoined. First it
// starts the tool of every info line whose keyword has one, all at once (one run per line),
// the slowest first: wm, then shell, then username, then the others in layout order; each
// line then waits for its own tool's output, in layout order. Tools still running when it
// ends, however it ends, are killed.
void InterpretLayout(std::string_view layout);

// Makes sure the layout file and its folder exist (creating the file whole with the default
// layout when missing), reads it, and interprets it (the default layout under --noconf, and
// when the run has no configuration folder at all).
void handleConfig();

// The whole run: start-up, options, help, folders, colours, logo, layout, end. Returns the
// exit status; every early end of the run arrives here as a sys::RunEnd.
int RunBanner(int argc, char** argv);

// The base name of `shellCommand` without control characters, one blank, and the version that the shell prints for
// "--version" (empty when it prints none or can't be run). Nothing runs for an empty command.
std::string getShellVersion(std::string_view shellCommand);

// The shell of SHELL as a tool probe: run with "--version", its fact getShellVersion's text.
data::ToolProbe ShellProbe();
