/*
 * Takes the whole seconds from the kernel's uptime text, and spells a count of seconds as days,
 * hours, minutes and seconds.
 */
#include "data/data.hpp"
#include "sys/fs.hpp"
#include "sys/text.hpp"

namespace data {

std::string ParseUptime(std::string_view text) {
  std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return {};
  return std::string(text.substr(0, dot));
}

std::string GetUptime() {
  sys::FileContents file = sys::ReadWholeFile("/proc/uptime");
  // A failed read gives the same empty text as one without a dot.
  return file.error == 0 ? ParseUptime(file.data) : std::string();
}

std::string FormatTime(std::int64_t seconds) {
  std::int64_t minutes = seconds / 60;
  std::int64_t secondsRemaining = seconds - minutes * 60;
  std::int64_t hour = minutes / 60;
  std::int64_t minutesRemaining = minutes - hour * 60;
  std::string text;
  // A span of exactly 24 hours still reads as hours; days start at 25.
  if (hour > 24) {
    // 90061 seconds make 25 hours, shown as "1d 1h 1m 1s"; 86400 give "24h 0m 0s".
    std::int64_t day = hour / 24;
    text = sys::DecimalText(day) + "d ";
    hour -= day * 24;
  }
  text += sys::DecimalText(hour) + "h ";
  text += sys::DecimalText(minutesRemaining) + "m ";
  text += sys::DecimalText(secondsRemaining) + "s";
  return text;
}

}  // namespace data
