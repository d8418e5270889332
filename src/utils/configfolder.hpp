#pragma once

#include <string_view>

#include "utils/state.hpp"

// The configuration folder of the run: found once at start-up, then reached only through the
// descriptors the run opened it by (utils::RunState), so a link swapped in by name later is
// never followed.
namespace utils {

// The names of the two files in the configuration folder.
inline constexpr std::string_view kLayoutFileName = "conf";
inline constexpr std::string_view kColorFileName = "colors";

// Start-up: chooses the configuration folder (data::GetConfigLocation), opens it (else the
// level above it), removes what killed runs left there, and queries the folder's and the
// colour file's status, before anything is created.
void Init();

// True when the run has a configuration folder at all (it has a home folder of some kind, or
// an absolute XDG_CONFIG_HOME).
bool HasConfigFolder();

// Makes the level above the configuration folder when start-up found both missing, in the
// level above that. Does nothing in every other case.
void MakeConfigParent();

// The descriptor of the configuration folder, made first (one level, in the level above it)
// when start-up found it missing and it has not been made yet; -1 when there is none.
int ConfigFolder();

// Closes the folder's descriptors once the files in it are read, so that the layout's tools
// can have them under a low descriptor limit. ConfigFolder is -1 from then on.
void CloseConfigFolder();

}  // namespace utils
