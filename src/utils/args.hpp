#pragma once

#include <array>
#include <string>
#include <string_view>

// Run-wide options and start-up state. The option flags are written once by Initargs and
// only read afterwards.
namespace utils {

inline bool shoulduwuify = true;  // --nouwu clears it
inline bool noascii = false;      // --noascii
inline bool usepng = false;       // --usepng
inline bool hascolor = true;      // --nocolor clears it
inline bool Customascii = false;  // --ascii=PATH given
inline std::string asciidir;      // that PATH, "~" expanded
inline bool Asciiforced = false;  // --distro=ID given
inline std::string Forceddistro;  // that ID, unchanged
inline bool Defaultconf = false;  // --noconf
inline bool Defaultcolor = false; // --nocolorconf
inline bool colorold = false;     // --16color
inline bool Ishelp = false;       // --help

// The switches the parser accepts, matched as whole arguments.
inline constexpr std::array<std::string_view, 8> kSwitches = {
    "--nouwu", "--noascii", "--usepng", "--nocolor",
    "--noconf", "--nocolorconf", "--16color", "--help"};

// The options that carry a value after "=", matched by their beginning.
inline constexpr std::array<std::string_view, 2> kValueOptions = {"--ascii=", "--distro="};

// Exit status of a run stopped by an unrecognised option.
inline constexpr int kUsageExitStatus = 2;

// Colour file and its folder, and what the status queries made at start-up found there.
// The query results are kept for the whole run and never refreshed.
inline std::string colorconf;
inline std::string folderconf;
inline int existcolorconf = 0;   // 0 or the errno of the query
inline int existfolderconf = 0;

// Start-up initialisation of the package: the colour-file paths from HOME and their two
// status queries, made before anything is created.
void Init();

// Parses the arguments (argv[0] is the program's name; an empty vector means no arguments)
// into the flags above. On an unrecognised option writes the unknown-argument message to
// standard error and ends the process with kUsageExitStatus.
void Initargs(int argc, char** argv);

// The user name as `whoami` prints it, with every "\n" removed; empty when it can't run.
std::string Gethn();

// Puts every flag back to its initial value (tests only).
void ResetOptions();

}  // namespace utils
