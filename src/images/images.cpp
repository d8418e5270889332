#include "images/images.hpp"

#include "sys/embedded.hpp"

namespace images {
namespace embedded {
std::span<const sys::EmbeddedFile> Files();
}

namespace {

std::span<const unsigned char> Picture(std::string_view fileName) {
  for (const sys::EmbeddedFile& f : embedded::Files()) {
    if (f.name == fileName) return f.bytes();
  }
  return {};
}

}  // namespace

const std::span<const unsigned char> ArchArt = Picture("arch.png");
const std::span<const unsigned char> zorpArt = ArchArt;
const std::span<const unsigned char> UbuntuArt = Picture("ubuntu.jpg");

std::span<const unsigned char> DistroImages(std::string_view key) {
  // A fixed table of three: searching it costs less than building a hash table at start-up.
  struct Entry {
    std::string_view key;
    const std::span<const unsigned char>* picture;
  };
  static constexpr Entry kTable[] = {{"arch", &ArchArt}, {"zorp", &zorpArt}, {"ubuntu", &UbuntuArt}};
  for (const Entry& e : kTable) {
    if (e.key == key) return *e.picture;
  }
  return {};
}

}  // namespace images
