#include "main.hpp"

#include <signal.h>

#include <cstdlib>

#include "data/data.hpp"
#include "utils/args.hpp"
#include "utils/fs.hpp"
#include "utils/output.hpp"

namespace {

constexpr std::string_view kHelpText =
    "glimmerpaw version x (idk how to implement this)\n"
    "--nouwu           turns off uwuifying\n"
    "--usepng          uses a png (only supports arch and ubuntu rn)\n"
    "--noascii         turns off the ascii\n"
    "--nocolor         no color.\n"
    "--noconf          uses builtin config instead of looking for one in the filesystem\n"
    "--nocolorconf     same thing but for color config :P\n"
    "--16color         uses escape codes instead of RGB\n"
    "--help            YOU LITERALLY FUCKING RAN IT RIGHT NOW\n";

}  // namespace

void runpage() {
  if (!utils::Ishelp) return;
  utils::Err(kHelpText);
  std::exit(0);
}

void checkforconfigfolder() {
  std::string path = data::GetHome() + "/.config";
  if (utils::IsMissing(utils::QueryStatus(path))) utils::MakeDirectory(path);
}

int RunBanner(int argc, char** argv) {
  // A closed terminal or pipe must end in ignored write errors, not in a signal.
  ::signal(SIGPIPE, SIG_IGN);
  utils::Init();
  utils::Initargs(argc, argv);
  runpage();
  checkforconfigfolder();
  return 0;
}

#ifndef GLIMMERPAW_NO_ENTRY_POINT
int main(int argc, char** argv) { return RunBanner(argc, argv); }
#endif
