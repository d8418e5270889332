// Format specifiers and segment printing: the first byte holds option bits (as in
// SetUpPrinting), the rest is a format specifier, "\n", and the message.

#include <string>

#include "fuzz_support.hpp"
#include "utils/args.hpp"
#include "utils/colors.hpp"
#include "utils/segments.hpp"
#include "utils/uwu.hpp"

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kLogoCell = "ab  ";  // the first line of the logo "ab\nc", padded
constexpr std::string_view kDiagnostic = "Unknown format code:  ";

// True when `rest` is the 16-colour wrapping of `text`: "ESC[1;3Nm", the text, "ESC[m".
bool IsBasicColorSegment(std::string_view rest, std::string_view text) {
  constexpr std::string_view kOpen = "\x1b[1;3";
  constexpr std::string_view kClose = "\x1b[m";
  // The exact size is checked first, which keeps the indexing below in range. The 2 stands for the
  // colour digit and its "m": for the text "hi" the whole is 5 + 2 + 2 + 3 = 12 bytes.
  if (rest.size() != kOpen.size() + 2 + text.size() + kClose.size()) return false;
  if (!rest.starts_with(kOpen)) return false;
  char digit = rest[kOpen.size()];
  return digit >= '0' && digit <= '7' && rest[kOpen.size() + 1] == 'm' &&
         rest.substr(kOpen.size() + 2, text.size()) == text && rest.ends_with(kClose);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzzsupport::Require;
  std::string_view input = fuzzsupport::AsText(data, size);
  // Takes the option byte off input, so it must run before the split. Without a "\n" the whole
  // rest is the format and the message is empty.
  unsigned flags = fuzzsupport::TakeFlags(input);
  auto [format, message] = fuzzsupport::SplitOnce(input, '\n');

  fuzzsupport::SetUpPrinting(flags, "ab\nc");
  // Must follow SetUpPrinting, which sets the table to the default colours alone.
  utils::colors = utils::parseColors(std::string(utils::defaultColorText) + "\nspacey 1 2 3");

  fuzzsupport::CaptureOutput();
  // Parsed here on its own to learn the style that CutePrint, given the same format, is expected
  // to apply.
  utils::Format style = utils::parseFormat(format);
  Require(fuzzsupport::EveryLineStartsWith(fuzzsupport::capturedErr, kDiagnostic),
          "parseFormat writes nothing but unknown-code diagnostics");
  Require(fuzzsupport::capturedErr.empty() || (utils::hascolor && !utils::colorold),
          "unknown codes are reported only in 24-bit colour mode with colour on");
  // The text expected in the output: uwuified only when the option is on and the format does not
  // override it.
  std::string text = utils::shoulduwuify && !style.noUwuOverride ? utils::uwuify(message)
                                                                   : std::string(message);

  // Empties both buffers again, so that what is captured next comes from CutePrint alone.
  fuzzsupport::CaptureOutput();
  utils::CutePrint(message, format);
  sys::SetOutputSink(nullptr);
  // A view into capturedOut, valid only while nothing more is captured.
  std::string_view out = fuzzsupport::capturedOut;
  Require(out.starts_with(kLogoCell), "a new line opens with its logo cell");
  out.remove_prefix(kLogoCell.size());

  if (utils::colorold) {
    // This mode is checked apart and returns early, since the 24-bit styles, the reset and the
    // padding below are not expected in it.
    Require(out == text || IsBasicColorSegment(out, text),
            "a 16-colour segment is the text, bare or in one basic colour");
    return 0;
  }
  std::string styled = style.colorFormat + text + std::string(kReset);
  Require(out.starts_with(styled), "a segment is its styles, the text and the reset");
  std::string_view padding = out.substr(styled.size());
  Require(padding.find_first_not_of(' ') == std::string_view::npos, "padding is blanks only");
  Require(static_cast<std::int64_t>(padding.size()) <= utils::maxPadding, "padding is capped");
  // Counts bytes, not columns, and is signed to compare with spaces: with spaces at 9 and the text
  // "hello", the padding must be 4 blanks. A gap wider than maxPadding meets neither branch and is
  // held only to the cap above.
  auto length = static_cast<std::int64_t>(text.size());
  if (style.spaces <= length) {
    Require(padding.empty(), "no padding when the text fills the width");
  } else if (style.spaces - length <= utils::maxPadding) {
    Require(length + static_cast<std::int64_t>(padding.size()) == style.spaces,
            "padding fills the width exactly");
  }
  return 0;
}
