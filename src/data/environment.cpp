/*
 * Reads environment variables as strings, with the password database backing up HOME.
 */
#include <unistd.h>

#include <cstdlib>

#include "data/data.hpp"
#include "sys/controls.hpp"
#include "sys/fs.hpp"

namespace data {

std::string EnvOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  // A std::string must not be built from a null pointer.
  return value != nullptr ? value : "";
}

std::string GetHome() {
  std::string home = EnvOrEmpty("HOME");
  // An empty HOME counts as absent and goes on to the lookup.
  if (!home.empty()) return home;
  return PasswdHome(sys::ReadWholeFile("/etc/passwd").data, ::geteuid());
}

std::string GetShell() { return EnvOrEmpty("SHELL"); }

std::string GetTerminal() {
  if (const char* program = std::getenv("TERM_PROGRAM")) return sys::WithoutControls(program);
  return sys::WithoutControls(EnvOrEmpty("TERM"));
}

}  // namespace data
