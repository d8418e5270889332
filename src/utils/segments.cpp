#include <algorithm>
#include <optional>

#include "constants/constants.hpp"
#include "sys/output.hpp"
#include "sys/split.hpp"
#include "sys/text.hpp"
#include "utils/args.hpp"
#include "utils/colors.hpp"
#include "utils/logo.hpp"
#include "utils/segments.hpp"
#include "utils/uwu.hpp"

namespace utils {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kWidthPrefix = "space";

// The SGR code of the first basic colour whose name occurs anywhere in `format`, or empty.
std::string_view basicColorCode(std::string_view format) {
  for (const constants::ColorCode& entry : constants::Color_map) {
    if (format.find(entry.name) != std::string_view::npos) return entry.code;
  }
  return {};
}

}  // namespace

Format parseFormat(std::string_view format) {
  Format result;
  for (std::string_view code : sys::Split(format, '|')) {
    if (hascolor) {
      if (std::optional<std::string> escape = colors.Find(code)) {
        result.colorFormat += *escape;
        continue;
      }
    }
    if (code.starts_with(kWidthPrefix)) {
      // The byte after "space" is a separator of any kind; the number starts after it.
      std::size_t start = kWidthPrefix.size() + 1;
      result.spaces = code.size() > start ? sys::ParseInt64(code.substr(start)) : 0;
      return result;
    }
    if (code == "italic") {
      result.colorFormat += "\x1b[3m";
    } else if (code == "bold") {
      result.colorFormat += "\x1b[1m";
    } else if (code == "nouwu") {
      result.noUwuOverride = true;
    } else if (code != "*" && hascolor && !colorold) {
      std::string message = "Unknown format code:  ";
      message += code;
      message += '\n';
      sys::Err(message);
    }
  }
  return result;
}

void CutePrint(std::string_view message, std::string_view format) {
  printLogoIfAtBeginningOfNewLine();
  Format style = parseFormat(format);
  std::string text = shoulduwuify && !style.noUwuOverride ? uwuify(message) : std::string(message);
  std::string out;
  if (!colorold) {
    // Compared before subtracting: a width near the int64 limits must not overflow.
    std::int64_t length = static_cast<std::int64_t>(text.size());
    std::int64_t padding = style.spaces > length ? std::min(style.spaces - length, maxPadding) : 0;
    out.reserve(style.colorFormat.size() + text.size() + kReset.size() +
                static_cast<std::size_t>(padding));
    out += style.colorFormat;
    out += text;
    out += kReset;
    out.append(static_cast<std::size_t>(padding), ' ');
    sys::Out(out);
    return;
  }
  writeColorFile16();
  std::string_view code = hascolor ? basicColorCode(format) : std::string_view();
  if (code.empty()) {
    // Without a colour to wrap it in, the segment is still shown, just unstyled.
    sys::Out(text);
    return;
  }
  out.reserve(text.size() + 12);
  out += "\x1b[1;";
  out += code;
  out += 'm';
  out += text;
  out += "\x1b[m";
  sys::Out(out);
}

}  // namespace utils
