#pragma once

#include <string>
#include <string_view>

#include "utils/state.hpp"

// The command-line options and the start-up initialisation; the flags they set live in the
// run state (utils/state.hpp).
namespace utils {

// One command-line option. A switch is matched as a whole argument and sets its flag; a value
// option ("--ascii=") is matched by its beginning, sets its flag and keeps the text after "=".
struct Option {
  std::string_view name;
  bool RunState::*flag;
  bool setsTo;
  std::string RunState::*value = nullptr;  // value options only
  bool expandsHome = false;                // "~" in the value stands for /home/<user>
  std::string_view help = {};              // its help line's description; empty: not listed
};

// Every option the parser accepts: switches in help-text order (--version has no help line),
// then the value options.
inline constexpr Option kOptions[] = {
    {"--nouwu", &RunState::shoulduwuify, false, nullptr, false, "turns off uwuifying"},
    {"--usepng", &RunState::usepng, true, nullptr, false,
     "uses a png (only supports arch and ubuntu rn)"},
    {"--noascii", &RunState::noascii, true, nullptr, false, "turns off the ascii"},
    {"--nocolor", &RunState::hascolor, false, nullptr, false, "no color."},
    {"--noconf", &RunState::Defaultconf, true, nullptr, false,
     "uses builtin config instead of looking for one in the filesystem"},
    {"--nocolorconf", &RunState::Defaultcolor, true, nullptr, false,
     "same thing but for color config :P"},
    {"--16color", &RunState::colorold, true, nullptr, false, "uses escape codes instead of RGB"},
    {"--help", &RunState::Ishelp, true, nullptr, false, "YOU LITERALLY FUCKING RAN IT RIGHT NOW"},
    {"--version", &RunState::Isversion, true},
    {"--ascii=", &RunState::Customascii, true, &RunState::asciidir, true},
    {"--distro=", &RunState::Asciiforced, true, &RunState::Forceddistro, false},
};

// Exit status of a run stopped by an unrecognised option.
inline constexpr int kUsageExitStatus = 2;

// The help text: the version line, then one line per option that has a description, the
// name padded with blanks so that every description begins in the 19th column.
std::string HelpText();

// The version line: "glimmerpaw", a blank, the project's version and "\n".
std::string VersionText();

// Parses the arguments (argv[0] is the program's name; an empty vector means no arguments)
// into the run state's option flags; a NO_COLOR that is set and not empty then clears
// hascolor as --nocolor does. On an unrecognised option writes the unknown-argument message
// to standard error and ends the run with kUsageExitStatus (sys::RunEnd).
void Initargs(int argc, char** argv);

// The user name as `whoami` prints it (data::GetUsername); empty when it can't run.
std::string Gethn();

}  // namespace utils
