// glimmerpaw-say, called through a link named NAME: prints the environment variable SAY_NAME
// and ends. A fake tool that needs no descriptor beyond its standard output, for runs under
// descriptor limits too low for a shell script.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int, char** argv) {
  const char* slash = std::strrchr(argv[0], '/');
  std::string name = std::string("SAY_") + (slash != nullptr ? slash + 1 : argv[0]);
  const char* text = std::getenv(name.c_str());
  if (text == nullptr) return 1;
  for (std::size_t left = std::strlen(text); left > 0;) {
    ssize_t n = write(STDOUT_FILENO, text, left);
    if (n <= 0) return 1;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}
