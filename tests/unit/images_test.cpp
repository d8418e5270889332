/*
 * Checks the embedded logo pictures byte by byte, without an image library. Two small parsers walk
 * the PNG chunks and the JPEG segments of a byte span and return what they found together with an
 * error text, empty for a well-formed file. The layout tests compare the result with the exact
 * structure expected of each picture. Another test damages copies of the pictures to show that the
 * parsers notice, and the last one checks which keys lead to which bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "images/images.hpp"

namespace {

using Bytes = std::span<const unsigned char>;

// Reads `width` bytes, most significant first, for example 00 00 01 C8 as 456. Nothing is checked
// here: the caller must know that at + width lies within the span, and a width above 4 would push
// the first bytes out of the result.
std::uint32_t BigEndian(Bytes bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

// The CRC-32 of each single byte value, built at compile time with the bit-reversed polynomial PNG
// uses. For n = 128, seven shifts bring the set bit down to bit 0 and the eighth step gives
// 0xEDB88320.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

// The register starts as all ones and is inverted at the end, as PNG requires; an empty span
// therefore gives 0.
std::uint32_t Crc32(Bytes bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The type is a copy, but the data is a view into the parsed file, so a chunk must not outlive
// those bytes.
struct PngChunk {
  std::string type;
  Bytes data;
};

// On an error the chunks accepted before it stay in the list, so callers check `error` before
// relying on the rest.
struct PngLayout {
  std::vector<PngChunk> chunks;
  std::string error;  // empty when the file is well formed up to IEND and ends there
};

// Walks the chunks after the signature, checking each length and CRC, up to IEND.
PngLayout ParsePng(Bytes file) {
  static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PngLayout out;
  // The length is tested first, since the comparison reads eight bytes of the file.
  if (file.size() < sizeof kSignature || !std::equal(kSignature, kSignature + 8, file.begin())) {
    out.error = "no PNG signature";
    return out;
  }
  std::size_t at = 8;
  while (true) {
    // A chunk takes at least 12 bytes: length, type and CRC of 4 each. `at` never passes the
    // file's size, so the subtraction cannot wrap around.
    if (file.size() - at < 12) {
      out.error = "truncated chunk header at " + std::to_string(at);
      return out;
    }
    const std::size_t length = BigEndian(file, at, 4);
    // The length comes from the file and can be close to 4 GiB. Comparing it with what is left
    // avoids a sum such as at + 12 + length, which could overflow a narrow size_t.
    if (file.size() - at - 12 < length) {
      out.error = "chunk runs past the end at " + std::to_string(at);
      return out;
    }
    // The CRC covers the type and the data but not the length field, hence one span over both.
    const Bytes typeAndData = file.subspan(at + 4, 4 + length);
    PngChunk chunk{std::string(typeAndData.begin(), typeAndData.begin() + 4), typeAndData.subspan(4)};
    if (Crc32(typeAndData) != BigEndian(file, at + 8 + length, 4)) {
      out.error = "bad CRC in " + chunk.type;
      return out;
    }
    out.chunks.push_back(chunk);
    // IHDR with its 13 bytes of data takes 25, so the walk goes from offset 8 to 33.
    at += 12 + length;
    if (chunk.type == "IEND") {
      if (at != file.size()) out.error = std::to_string(file.size() - at) + " bytes after IEND";
      return out;
    }
  }
}

struct JpegSegment {
  unsigned char marker;
  Bytes data;  // the payload after the length field; for a scan, also its entropy-coded data
};

struct JpegLayout {
  std::vector<JpegSegment> segments;
  // Entropy-coded bytes summed over the scans, without the SOS headers.
  std::size_t scanBytes = 0;
  std::string error;  // empty when the file runs from SOI through EOI and ends there
};

// Walks the marker segments after SOI; the entropy-coded data after SOS runs to the next
// marker that is neither a stuffed zero nor a restart marker.
JpegLayout ParseJpeg(Bytes file) {
  JpegLayout out;
  if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8) {
    out.error = "no SOI";
    return out;
  }
  std::size_t at = 2;
  while (true) {
    if (file.size() - at < 2 || file[at] != 0xFF) {
      out.error = "no marker at " + std::to_string(at);
      return out;
    }
    const unsigned char marker = file[at + 1];
    // EOI has no length field, so it must be handled before a length is read; the file may end
    // right after it.
    if (marker == 0xD9) {
      out.segments.push_back({marker, {}});
      if (at + 2 != file.size()) out.error = std::to_string(file.size() - at - 2) + " bytes after EOI";
      return out;
    }
    if (file.size() - at < 4) {
      out.error = "truncated segment at " + std::to_string(at);
      return out;
    }
    const std::size_t length = BigEndian(file, at + 2, 2);
    // The length counts its own two bytes. A value below 2 is malformed and would make length - 2
    // below wrap around.
    if (length < 2 || file.size() - at - 2 < length) {
      out.error = "segment runs past the end at " + std::to_string(at);
      return out;
    }
    out.segments.push_back({marker, file.subspan(at + 4, length - 2)});
    at += 2 + length;
    if (marker == 0xDA) {
      const std::size_t start = at;
      // Within a scan FF 00 is a data byte and FF D0 to FF D7 are restart markers, so the walk
      // passes over them; FF D9, for example, stops it. Two bytes are looked at together, so the
      // loop ends one short of the file's end.
      while (at + 1 < file.size() &&
             !(file[at] == 0xFF && file[at + 1] != 0x00 && (file[at + 1] < 0xD0 || file[at + 1] > 0xD7))) {
        ++at;
      }
      if (at + 1 >= file.size()) {
        out.error = "scan runs to the end without a marker";
        return out;
      }
      out.scanBytes += at - start;
    }
  }
}

TEST(ImagesPng, PortraitChunks) {
  const PngLayout png = ParsePng(images::ArchArt);
  ASSERT_EQ(png.error, "");
  EXPECT_EQ(images::ArchArt.size(), 142212u);

  // An assertion, because the checks below index chunks 1 to 18 and would read past a shorter
  // list.
  ASSERT_EQ(png.chunks.size(), 20u);
  std::vector<std::string> types;
  for (const PngChunk& c : png.chunks) types.push_back(c.type);
  std::vector<std::string> expected{"IHDR"};
  expected.insert(expected.end(), 18, "IDAT");
  expected.push_back("IEND");
  EXPECT_EQ(types, expected);  // no ancillary chunks anywhere

  const Bytes ihdr = png.chunks.front().data;
  ASSERT_EQ(ihdr.size(), 13u);
  EXPECT_EQ(BigEndian(ihdr, 0, 4), 456u);
  EXPECT_EQ(BigEndian(ihdr, 4, 4), 486u);
  EXPECT_EQ(ihdr[8], 8) << "bit depth";
  EXPECT_EQ(ihdr[9], 6) << "colour type RGBA";
  EXPECT_EQ(ihdr[10], 0) << "compression";
  EXPECT_EQ(ihdr[11], 0) << "filter method";
  EXPECT_EQ(ihdr[12], 0) << "interlace";

  // The sizes add up to the whole file: 17 * 8192 + 2687 = 141951 bytes of IDAT data, 13 of IHDR,
  // 20 * 12 of chunk framing and 8 of signature make 142212.
  for (std::size_t i = 1; i < 18; ++i) EXPECT_EQ(png.chunks[i].data.size(), 8192u) << "IDAT " << i;
  EXPECT_EQ(png.chunks[18].data.size(), 2687u);
  EXPECT_TRUE(png.chunks.back().data.empty());

  // The IDATs together hold one zlib stream: deflate with a 32 KiB window, header check intact.
  const Bytes zlib = png.chunks[1].data;
  EXPECT_EQ(zlib[0] & 0x0F, 8);
  // The upper four bits hold the window's base-2 logarithm less 8, so 7 means 2^15 = 32768 bytes.
  EXPECT_EQ(zlib[0] >> 4, 7);
  EXPECT_EQ(BigEndian(zlib, 0, 2) % 31, 0u);
}

TEST(ImagesJpeg, DrawingMarkers) {
  const JpegLayout jpeg = ParseJpeg(images::UbuntuArt);
  ASSERT_EQ(jpeg.error, "");
  EXPECT_EQ(images::UbuntuArt.size(), 40534u);

  std::vector<int> markers;
  for (const JpegSegment& s : jpeg.segments) markers.push_back(s.marker);
  // SOI is not in the list, since the walk starts after it, whereas EOI is recorded with empty
  // data. The fixed order is what lets the checks below pick segments by index.
  EXPECT_EQ(markers, (std::vector<int>{0xE0, 0xDB, 0xDB, 0xC0, 0xC4, 0xC4, 0xC4, 0xC4, 0xDA, 0xD9}));
  ASSERT_EQ(jpeg.segments.size(), 10u);
  EXPECT_GT(jpeg.scanBytes, 0u);

  const Bytes app0 = jpeg.segments[0].data;
  ASSERT_EQ(app0.size(), 14u);
  // The identifier includes its NUL, so the expected string is built with an explicit length of 5;
  // without it the literal would end after four letters.
  EXPECT_EQ(std::string(app0.begin(), app0.begin() + 5), std::string("JFIF\0", 5));
  EXPECT_EQ(app0[5], 1) << "major version";
  EXPECT_EQ(app0[6], 1) << "minor version";
  EXPECT_EQ(app0[7], 0) << "density units: aspect ratio only";
  EXPECT_EQ(BigEndian(app0, 8, 2), 1u);
  EXPECT_EQ(BigEndian(app0, 10, 2), 1u);
  EXPECT_EQ(app0[12], 0) << "no thumbnail";
  EXPECT_EQ(app0[13], 0) << "no thumbnail";

  // One 8-bit table per DQT segment, tables 0 and 1.
  for (int t = 0; t < 2; ++t) {
    const Bytes dqt = jpeg.segments[1 + t].data;
    // One byte for precision and table number, then 64 values. The precision sits in the upper
    // four bits and is 0 for 8-bit values, so the first byte equals the table number.
    ASSERT_EQ(dqt.size(), 65u);
    EXPECT_EQ(dqt[0], t);
  }

  const Bytes sof = jpeg.segments[3].data;
  // Six bytes of precision, height, width and component count, then three bytes for each of the
  // three components: 6 + 3 * 3.
  ASSERT_EQ(sof.size(), 15u);
  EXPECT_EQ(sof[0], 8) << "precision";
  EXPECT_EQ(BigEndian(sof, 1, 2), 616u) << "height";
  EXPECT_EQ(BigEndian(sof, 3, 2), 616u) << "width";
  ASSERT_EQ(sof[5], 3) << "components";
  // Horizontal and vertical factors, four bits each: the first component has twice the resolution
  // of the other two in both directions.
  const unsigned char sampling[] = {0x22, 0x11, 0x11};
  for (int c = 0; c < 3; ++c) EXPECT_EQ(sof[6 + 3 * c + 1], sampling[c]) << "component " << c;

  const Bytes sos = jpeg.segments[8].data;
  ASSERT_GE(sos.size(), 1u);
  EXPECT_EQ(sos[0], 3) << "one scan over all components";
}

TEST(ImagesParsers, RejectDamagedFiles) {
  // The layout checks above are only worth something if damage shows.
  struct Case {
    std::string_view name;
    bool png;
    std::size_t flipAt;  // a byte to invert, or npos
    int trailing;        // bytes appended
    std::size_t cutTo;   // length to truncate to, or npos
  };
  constexpr std::size_t npos = std::string_view::npos;
  // The offsets aim at particular checks. Byte 17 lies in the width field at 16 to 19, and byte
  // 1000 in the first IDAT, so both break a CRC. Cutting at 142210 leaves 10 of IEND's 12 bytes,
  // and cutting at 40532 removes EOI, so the scan finds no marker to end at.
  const Case cases[] = {
      {"PNG data byte", true, 1000, 0, npos},
      {"PNG IHDR width", true, 17, 0, npos},
      {"PNG byte after IEND", true, npos, 1, npos},
      {"PNG cut in IEND", true, npos, 0, 142210},
      {"PNG signature", true, 0, 0, npos},
      {"JPEG byte after EOI", false, npos, 1, npos},
      {"JPEG cut before EOI", false, npos, 0, 40532},
      {"JPEG SOI", false, 1, 0, npos},
  };
  for (const Case& c : cases) {
    const Bytes source = c.png ? images::ArchArt : images::UbuntuArt;
    // A copy, because the embedded pictures are constant and later cases need them intact.
    std::vector<unsigned char> bytes(source.begin(), source.end());
    if (c.flipAt != npos) bytes[c.flipAt] ^= 0xFF;
    bytes.insert(bytes.end(), static_cast<std::size_t>(c.trailing), 0x00);
    if (c.cutTo != npos) bytes.resize(c.cutTo);
    const std::string error = c.png ? ParsePng(bytes).error : ParseJpeg(bytes).error;
    EXPECT_NE(error, "") << c.name;
  }
}

TEST(ImagesTable, LooksUpExactKeys) {
  EXPECT_EQ(images::DistroImages("arch").data(), images::ArchArt.data());
  EXPECT_EQ(images::DistroImages("arch").size(), 142212u);
  // One copy in the program: both keys hand out the same bytes at the same address.
  EXPECT_EQ(images::DistroImages("zorp").data(), images::DistroImages("arch").data());
  EXPECT_EQ(images::DistroImages("zorp").size(), images::DistroImages("arch").size());
  EXPECT_EQ(images::zorpArt.data(), images::ArchArt.data());

  const Bytes ubuntu = images::DistroImages("ubuntu");
  EXPECT_EQ(ubuntu.data(), images::UbuntuArt.data());
  ASSERT_EQ(ubuntu.size(), 40534u);
  EXPECT_EQ(ubuntu[0], 0xFF);
  EXPECT_EQ(ubuntu[1], 0xD8);
  EXPECT_EQ(ubuntu[ubuntu.size() - 2], 0xFF);
  EXPECT_EQ(ubuntu[ubuntu.size() - 1], 0xD9);

  // Near misses: other case, a longer name starting with a known key, a trailing blank. An unknown
  // key gives an empty span rather than some default picture.
  for (std::string_view key : {"Ubuntu", "archcraft", "manjaro", "", "debian", "arch ", "ARCH"}) {
    EXPECT_TRUE(images::DistroImages(key).empty()) << "key \"" << key << "\"";
  }
}

}  // namespace
