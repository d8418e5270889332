#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "sys/output.hpp"
#include "utils/args.hpp"
#include "utils/colors.hpp"
#include "utils/logo.hpp"

// What every fuzz target shares: the input as text, a broken invariant as a finding, and the
// program's output captured instead of written.
namespace fuzzsupport {

// The fuzzer's bytes as a text, unchanged.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Ends the run as a finding (libFuzzer keeps the input) when `ok` is false.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Takes the first byte off `input` as option bits; 0 when the input is empty.
inline unsigned TakeFlags(std::string_view& input) {
  if (input.empty()) return 0;
  unsigned flags = static_cast<unsigned char>(input.front());
  input.remove_prefix(1);
  return flags;
}

// `input` cut at its first `separator`: what stands before it and what follows it (all of
// `input` and the empty text when there is none).
inline std::pair<std::string_view, std::string_view> SplitOnce(std::string_view input,
                                                               char separator) {
  std::size_t at = input.find(separator);
  if (at == std::string_view::npos) return {input, {}};
  return {input.substr(0, at), input.substr(at + 1)};
}

// Everything the program wrote to standard output and standard error since the last Clear.
inline std::string capturedOut;
inline std::string capturedErr;

inline void CaptureSink(int fd, std::string_view text) {
  (fd == 2 ? capturedErr : capturedOut) += text;
}

// Sends sys::Out and sys::Err into capturedOut and capturedErr, emptied first.
inline void CaptureOutput() {
  capturedOut.clear();
  capturedErr.clear();
  sys::SetOutputSink(CaptureSink);
}

// True when every line of `text` (cut at "\n", the piece after a final "\n" included unless
// it is empty) begins with `prefix`.
inline bool EveryLineStartsWith(std::string_view text, std::string_view prefix) {
  while (!text.empty()) {
    if (!text.starts_with(prefix)) return false;
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return true;
}

// Fresh printing state for one input: the option bits of `flags` (1 --nocolor, 2 --16color,
// 4 --nouwu), the default colours and the logo `logo`. The colour file counts as present, so
// the 16-colour mode never writes one.
inline void SetUpPrinting(unsigned flags, std::string_view logo) {
  utils::ResetRunState();
  utils::hascolor = (flags & 1) == 0;
  utils::colorold = (flags & 2) != 0;
  utils::shoulduwuify = (flags & 4) == 0;
  utils::existcolorconf = 0;
  utils::colors = utils::parseColors(utils::defaultColorText);
  utils::measureLogo(logo);
}

}  // namespace fuzzsupport
