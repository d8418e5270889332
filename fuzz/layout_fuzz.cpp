// The layout interpreter on any layout text, with every information keyword answered by a
// fixed value instead of a probe. The first byte holds option bits (as in SetUpPrinting).

#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "main.hpp"
#include "sys/text.hpp"
#include "utils/args.hpp"
#include "utils/logo.hpp"

namespace {

constexpr std::string_view kLogo = "AB\nC\n\u03c9w";

std::string Distro() { return "Arch Linux"; }
std::string User() { return "tester"; }
std::string Uptime() { return "3h 25m 45s"; }
std::string Host() { return "testbox"; }
std::string Kernel() { return "Linux 6.1.0 x86_64"; }
std::string Gpu() { return "Vendor \xff\xfe Model (rev"; }  // bytes that are not UTF-8
std::string Shell() { return std::string(300, 'o'); }       // grows threefold under uwu
std::string Terminal() { return ""; }
std::string MemoryAll() { return "15935MiB"; }
std::string MemoryUsed() { return "-14730MiB"; }
std::string Wm() { return "Name: {x}|space=9"; }
std::string Ip() { return "192.168.1.23"; }

// None of the values holds a "\n", so every output line is one that the logo column opened.
constexpr InfoGetter kFixedGetters[] = {
    {"distro", Distro},       {"username", User},   {"uptime", Uptime},
    {"hostname", Host},       {"kernelname", Kernel}, {"GPU", Gpu},
    {"shell", Shell},         {"terminal", Terminal}, {"memoryAll", MemoryAll},
    {"memoryUsed", MemoryUsed}, {"wm", Wm},          {"ip", Ip},
};

// The logo cell of output line `index`: the logo line padded to the column, or blanks.
std::string LogoCell(std::size_t index) {
  std::string cell;
  if (index < utils::logoLines.size()) cell = utils::logoLines[index];
  cell.append(static_cast<std::size_t>(utils::logoWidth) - sys::CodePointCount(cell), ' ');
  return cell;
}

// Checks that every line of `out` opens with its own logo cell; returns the lines begun.
std::size_t CheckLogoColumn(std::string_view out) {
  std::size_t lines = 0;
  while (!out.empty()) {
    fuzzsupport::Require(out.starts_with(LogoCell(lines)), "every line opens with its logo cell");
    ++lines;
    std::size_t end = out.find('\n');
    if (end == std::string_view::npos) break;
    out.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view layout = fuzzsupport::AsText(data, size);
  unsigned flags = fuzzsupport::TakeFlags(layout);

  fuzzsupport::SetUpPrinting(flags, kLogo);
  SetInfoGetters(kFixedGetters);

  fuzzsupport::CaptureOutput();
  InterpretLayout(layout);
  Require(CheckLogoColumn(fuzzsupport::capturedOut) == static_cast<std::size_t>(utils::logoIndex),
          "the column advances once per output line");
  utils::CutePrintEnd();
  std::size_t lines = CheckLogoColumn(fuzzsupport::capturedOut);
  Require(lines >= utils::logoLines.size(), "the end of the banner writes every logo line");
  Require(fuzzsupport::EveryLineStartsWith(fuzzsupport::capturedErr, "Unknown format code:  "),
          "standard error holds nothing but unknown-code diagnostics");
  sys::SetOutputSink(nullptr);
  SetInfoGetters({});
  return 0;
}
