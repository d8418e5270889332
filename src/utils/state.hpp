#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sys/fs.hpp"
#include "sys/descriptor.hpp"
#include "utils/colortable.hpp"
#include "utils/logotext.hpp"

// The state of one run, in one place: written by the start-up stages, read by the later ones,
// and put back to its initial values in one step by ResetRunState (tests only). The rest of
// the code refers to each field through the named references below.
namespace utils {

// The most blanks the logo column pads with in one run, all its cells together: far beyond
// any real banner, and it keeps a logo of line feeds after one wide row from multiplying
// its size by the row's width.
inline constexpr std::int64_t maxLogoPadding = std::int64_t{16} << 20;

struct RunState {
  // Option flags and values, written once by Initargs.
  bool shoulduwuify = true;  // --nouwu clears it
  bool noascii = false;      // --noascii
  bool usepng = false;       // --usepng
  bool hascolor = true;      // --nocolor clears it
  bool Customascii = false;  // --ascii=PATH given
  std::string asciidir;      // that PATH, "~" expanded
  bool Asciiforced = false;  // --distro=ID given
  std::string Forceddistro;  // that ID, unchanged
  bool Defaultconf = false;  // --noconf
  bool Defaultcolor = false; // --nocolorconf
  bool colorold = false;     // --16color
  bool Ishelp = false;       // --help
  bool Isversion = false;    // --version

  // The configuration folder, the level above it and the colour file (all empty when the
  // run has no configuration folder), the descriptors the run reaches the folder and, while
  // it is still to be made, the level above through, and what the status queries made at
  // start-up found (0 or the errno); kept for the whole run and never refreshed.
  std::string configParent;
  std::string folderconf;
  std::string colorconf;
  sys::Descriptor configParentFd;
  sys::Descriptor folderFd;
  int existconfigparent = 0;
  int existcolorconf = 0;
  int existfolderconf = 0;

  // The colour table, filled once by Initcolor, and what the run did to the colour file:
  // created it, and (16-colour mode) dealt with it once.
  ColorTable colors;
  bool colorFileCreated = false;
  bool colorFile16Done = false;

  // The logo column: the logo text and its lines, the column's width in code points
  // (longest line plus 2), the output lines begun so far (the index of the next logo line),
  // whether the current line already has its logo cell, and the blanks its cells may still
  // be padded with.
  LogoText logoLines;
  std::int64_t logoWidth = 0;
  std::int64_t logoIndex = 0;
  bool isInProgressLine = false;
  std::int64_t logoPaddingLeft = maxLogoPadding;
};

inline RunState runState;

inline bool& shoulduwuify = runState.shoulduwuify;
inline bool& noascii = runState.noascii;
inline bool& usepng = runState.usepng;
inline bool& hascolor = runState.hascolor;
inline bool& Customascii = runState.Customascii;
inline std::string& asciidir = runState.asciidir;
inline bool& Asciiforced = runState.Asciiforced;
inline std::string& Forceddistro = runState.Forceddistro;
inline bool& Defaultconf = runState.Defaultconf;
inline bool& Defaultcolor = runState.Defaultcolor;
inline bool& colorold = runState.colorold;
inline bool& Ishelp = runState.Ishelp;
inline bool& Isversion = runState.Isversion;

inline std::string& configParent = runState.configParent;
inline std::string& folderconf = runState.folderconf;
inline std::string& colorconf = runState.colorconf;
inline sys::Descriptor& configParentFd = runState.configParentFd;
inline sys::Descriptor& folderFd = runState.folderFd;
inline int& existconfigparent = runState.existconfigparent;
inline int& existcolorconf = runState.existcolorconf;
inline int& existfolderconf = runState.existfolderconf;

inline ColorTable& colors = runState.colors;
inline bool& colorFileCreated = runState.colorFileCreated;
inline bool& colorFile16Done = runState.colorFile16Done;

inline LogoText& logoLines = runState.logoLines;
inline std::int64_t& logoWidth = runState.logoWidth;
inline std::int64_t& logoIndex = runState.logoIndex;
inline bool& isInProgressLine = runState.isInProgressLine;
inline std::int64_t& logoPaddingLeft = runState.logoPaddingLeft;

// Puts the whole run state back to its initial values, with the files whose wait ran out
// (tests only).
inline void ResetRunState() {
  runState = RunState{};
  sys::ForgetTimedOutFiles();
}

}  // namespace utils
