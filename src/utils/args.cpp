/*
 * Turns the command line into settings in runState, driven by the kOptions table, which also
 * supplies the help text. Initargs looks up each argument with FindOption and writes through the
 * member pointers of the row found, so a later argument overrides an earlier one that sets the
 * same member. An unknown "--" argument ends the run by throwing RunEnd.
 */
#include "utils/args.hpp"

#include <cstdlib>

#include "data/data.hpp"
#include "sys/fs.hpp"
#include "sys/output.hpp"
#include "sys/runend.hpp"
#include "version.hpp"

namespace utils {
namespace {

constexpr std::string_view kVersionLine = "glimmerpaw version x (idk how to implement this)\n";
constexpr std::size_t kHelpNameWidth = 18;

// "~" anywhere stands for /home/ and the own user name, whatever HOME says.
std::string ExpandHome(std::string_view path) {
  // For user "ann", "~/x" becomes "/home/ann/x".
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

const Option* FindOption(std::string_view arg) {
  for (const Option& option : kOptions) {
    // An option with a value matches by prefix, and the first matching row wins, so the order of
    // rows matters when one name begins another.
    if (option.value ? arg.starts_with(option.name) : arg == option.name) return &option;
  }
  return nullptr;
}

}  // namespace

std::string HelpText() {
  std::string text(kVersionLine);
  for (const Option& option : kOptions) {
    if (option.help.empty()) continue;
    text += option.name;
    // A 6-character name gets 12 spaces. Names must not exceed the width, because the subtraction
    // is unsigned.
    text.append(kHelpNameWidth - option.name.size(), ' ');
    text += option.help;
    text += '\n';
  }
  return text;
}

std::string VersionText() {
  std::string text = "glimmerpaw ";
  text += kProjectVersion;
  text += '\n';
  return text;
}

void Initargs(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    const Option* option = FindOption(arg);
    if (option == nullptr) {
      // Unmatched arguments without "--" are skipped silently.
      if (!arg.starts_with("--")) continue;
      std::string message = "unknown argument: ";
      message += arg;
      message += ". please run --help for help\n";
      sys::Err(message);
      throw sys::RunEnd{kUsageExitStatus};
    }
    runState.*(option->flag) = option->setsTo;
    if (option->value) {
      std::string_view text = arg.substr(option->name.size());
      runState.*(option->value) = option->expandsHome ? ExpandHome(text) : std::string(text);
    }
  }
  // The common convention for turning colours off without an option; set but empty is unset.
  if (const char* noColor = std::getenv("NO_COLOR"); noColor != nullptr && *noColor != '\0') {
    // Done after the loop, so no option parsed there can undo it.
    hascolor = false;
  }
}

std::string Gethn() { return data::GetUsername(); }

}  // namespace utils
