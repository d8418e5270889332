/*
 * Lowers only the ASCII letters of the system's message, leaving other bytes alone.
 */
#include "sys/errortext.hpp"

#include <cstring>

namespace sys {

std::string ErrorText(int error) {
  std::string text = std::strerror(error);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace sys
