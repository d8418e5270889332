#include "utils/args.hpp"

#include <cstdlib>

#include "data/data.hpp"
#include "sys/fs.hpp"
#include "sys/output.hpp"
#include "sys/process.hpp"

namespace utils {
namespace {

bool* SwitchVariable(std::string_view arg) {
  if (arg == "--nouwu") return &shoulduwuify;
  if (arg == "--noascii") return &noascii;
  if (arg == "--usepng") return &usepng;
  if (arg == "--nocolor") return &hascolor;
  if (arg == "--noconf") return &Defaultconf;
  if (arg == "--nocolorconf") return &Defaultcolor;
  if (arg == "--16color") return &colorold;
  if (arg == "--help") return &Ishelp;
  return nullptr;
}

// "~" anywhere stands for /home/ and the own user name, whatever HOME says.
std::string ExpandHome(std::string_view path) {
  std::string home = "/home/" + Gethn();
  std::string out;
  for (char c : path) {
    if (c == '~') {
      out += home;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void Init() {
  colorconf = data::GetHome() + "/.config/glimmerpaw/colors";
  folderconf = sys::DirName(colorconf);
  existcolorconf = sys::QueryStatus(colorconf);
  existfolderconf = sys::QueryStatus(folderconf);
}

void Initargs(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with(kValueOptions[0])) {
      Customascii = true;
      asciidir = ExpandHome(arg.substr(kValueOptions[0].size()));
    } else if (arg.starts_with(kValueOptions[1])) {
      Asciiforced = true;
      Forceddistro = std::string(arg.substr(kValueOptions[1].size()));
    } else if (!arg.starts_with("--")) {
      continue;
    } else if (bool* flag = SwitchVariable(arg)) {
      // The two flags that start true are the ones their switch turns off.
      *flag = !(flag == &shoulduwuify || flag == &hascolor);
    } else {
      std::string message = "unknown argument: ";
      message += arg;
      message += ". please run --help for help\n";
      sys::Err(message);
      std::exit(kUsageExitStatus);
    }
  }
}

std::string Gethn() { return sys::RunCommandOneLine("whoami", {}); }

void ResetOptions() {
  shoulduwuify = true;
  noascii = false;
  usepng = false;
  hascolor = true;
  Customascii = false;
  asciidir.clear();
  Asciiforced = false;
  Forceddistro.clear();
  Defaultconf = false;
  Defaultcolor = false;
  colorold = false;
  Ishelp = false;
}

}  // namespace utils
