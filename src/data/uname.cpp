#include <sys/utsname.h>

#include <cstring>
#include <string>

#include "data/data.hpp"
#include "sys/controls.hpp"

namespace data {
namespace {

// A field of the system's answer: at most its array's size, up to its terminating zero.
template <std::size_t N>
std::string_view Field(const char (&field)[N]) {
  return std::string_view(field, ::strnlen(field, N));
}

// The kernel's own answer to both keywords; a failed call leaves every field empty.
struct utsname AskKernel() {
  struct utsname names {};
  if (::uname(&names) != 0) names = {};
  return names;
}

}  // namespace

std::string HostnameOf(const struct utsname& names) {
  return sys::WithoutControls(Field(names.nodename));
}

std::string KernelNameOf(const struct utsname& names) {
  std::string text(Field(names.sysname));
  text += ' ';
  text += Field(names.release);
  text += ' ';
  text += Field(names.machine);
  return sys::WithoutControls(text);
}

std::string GetHostname() { return HostnameOf(AskKernel()); }

std::string GetKernelName() { return KernelNameOf(AskKernel()); }

}  // namespace data
