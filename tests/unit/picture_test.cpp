#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>

#include "images/images.hpp"
#include "support/base64_decode.hpp"
#include "support/printing_fixture.hpp"
#include "support/system_files.hpp"
#include "sys/base64.hpp"
#include "utils/logo.hpp"
#include "utils/picture.hpp"
#include "utils/segments.hpp"

namespace {

using testsupport::capturedPieces;

constexpr std::string_view kSave = "\x1b" "7";
constexpr std::string_view kHeader = "\x1b]1337;File=inline=1;width=12;height=12:";
constexpr std::string_view kTrailer = "\a\x1b" "8";
const std::string kCell(15, ' ');

// Picture mode with the placeholder block and the given forced picture key.
class PictureTest : public testsupport::PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    StartPictureRun("manjaro");  // a key without a picture
  }

  // A fresh run in picture mode with the placeholder logo and the forced picture key `key`.
  static void StartPictureRun(std::string_view key) {
    utils::ResetRunState();
    utils::usepng = true;
    utils::Asciiforced = true;
    utils::Forceddistro = key;
    utils::measureLogo(utils::pngPlaceholder());
  }

  // `rows` text rows of one segment each.
  static void PrintRows(int rows) {
    for (int i = 0; i < rows; ++i) {
      utils::CutePrint("r", "*");
      utils::CuteNewLine();
    }
  }

  // Index of the first captured piece that is exactly `text`, or the number of pieces.
  static std::size_t IndexOf(std::string_view text) {
    for (std::size_t i = 0; i < capturedPieces.size(); ++i) {
      if (capturedPieces[i].text == text) return i;
    }
    return capturedPieces.size();
  }

  // The base64 text written between the header and the trailer, decoded; "(not base64)"
  // when the joined pieces are not one strict base64 text.
  static std::string SentPicture() {
    std::size_t header = IndexOf(kHeader);
    EXPECT_LT(header, capturedPieces.size()) << "no header";
    std::string data;
    for (std::size_t i = header + 1; i + 1 < capturedPieces.size(); ++i) {
      EXPECT_LE(capturedPieces[i].text.size(), sys::base64ChunkSize);
      data += capturedPieces[i].text;
    }
    return testsupport::DecodeBase64(data).value_or("(not base64)");
  }

  static std::string Bytes(std::span<const unsigned char> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // "same", or where `sent` first departs from `expected`: a short message for long texts.
  static std::string Difference(const std::string& sent, const std::string& expected) {
    if (sent == expected) return "same";
    auto at = std::mismatch(sent.begin(), sent.end(), expected.begin(), expected.end()).first;
    return "differs from byte " + std::to_string(at - sent.begin()) + " (" +
           std::to_string(sent.size()) + " bytes sent of " + std::to_string(expected.size()) + ")";
  }
};

TEST_F(PictureTest, PlaceholderBlock) {
  EXPECT_EQ(utils::pngPlaceholder(), std::string(13, ' ') + std::string(12, '\n'));
  EXPECT_EQ(utils::logoLines.size(), 13u);
  EXPECT_EQ(utils::logoWidth, 15);
}

TEST_F(PictureTest, ShortBannerIsFilledToThirteenRows) {
  PrintRows(8);
  utils::CutePrintEnd();
  std::string rows;
  for (int i = 0; i < 8; ++i) rows += kCell + "r\x1b[0m\n";
  for (int i = 0; i < 5; ++i) rows += kCell + "\n";
  std::string expected = rows + std::string(kSave) + "\x1b[13A" + std::string(kHeader) +
                         std::string(kTrailer);
  EXPECT_EQ(Stdout(), expected);
  // Save, cursor-up, header and trailer are one write each.
  ASSERT_GE(capturedPieces.size(), 4u);
  std::size_t n = capturedPieces.size();
  EXPECT_EQ(capturedPieces[n - 4].text, kSave);
  EXPECT_EQ(capturedPieces[n - 3].text, "\x1b[13A");
  EXPECT_EQ(capturedPieces[n - 2].text, kHeader);
  EXPECT_EQ(capturedPieces[n - 1].text, kTrailer);
}

TEST_F(PictureTest, TallBannerMovesUpByAllRows) {
  PrintRows(20);
  utils::CutePrintEnd();
  std::string rows;
  for (int i = 0; i < 20; ++i) rows += kCell + "r\x1b[0m\n";
  EXPECT_EQ(Stdout(), rows + std::string(kSave) + "\x1b[20A" + std::string(kHeader) +
                          std::string(kTrailer));
}

TEST_F(PictureTest, NoPictureForTheKey) {
  const std::string_view keys[] = {"manjaro", "Ubuntu", "archcraft", "debian", ""};
  for (std::string_view key : keys) {
    StartPictureRun(key);
    ClearCaptured();
    utils::CutePrintEnd();
    std::size_t header = IndexOf(kHeader);
    ASSERT_LT(header + 1, capturedPieces.size()) << key;
    EXPECT_EQ(capturedPieces[header + 1].text, kTrailer) << key;
    EXPECT_EQ(capturedPieces.size(), header + 2) << key;
  }
}

TEST_F(PictureTest, ForcedKeyIsTakenAsGiven) {
  utils::Forceddistro = "";
  EXPECT_EQ(utils::getcustomizeddistro(), "");
  utils::Forceddistro = "Ubuntu";
  EXPECT_EQ(utils::getcustomizeddistro(), "Ubuntu");
}

// The whole picture between header and trailer, as the terminal receives it: one base64
// text, streamed in pieces, that decodes to the built-in bytes.
TEST_F(PictureTest, SendsTheBuiltInPictureWhole) {
  struct Case {
    std::string_view key;
    std::size_t bytes;
  };
  const Case cases[] = {{"arch", 142212}, {"zorp", 142212}, {"ubuntu", 40534}};
  for (const Case& c : cases) {
    StartPictureRun(c.key);
    ClearCaptured();
    utils::CutePrintEnd();
    SCOPED_TRACE(std::string(c.key));
    const std::string picture = Bytes(images::DistroImages(c.key));
    ASSERT_EQ(picture.size(), c.bytes);
    EXPECT_EQ(Difference(SentPicture(), picture), "same");
    EXPECT_EQ(capturedPieces.back().text, kTrailer);
    // Streamed in pieces, never as one text.
    const std::size_t characters = (c.bytes + 2) / 3 * 4;
    EXPECT_EQ(capturedPieces.size() - IndexOf(kHeader) - 2,
              (characters + sys::base64ChunkSize - 1) / sys::base64ChunkSize);
  }
}

// Without --distro the key is the ID of /etc/os-release (a fixture here).
TEST_F(PictureTest, UnforcedKeyIsTheOsReleaseId) {
  testsupport::IsolatedRun run = testsupport::RunWithSystemFiles(
      {{"/etc/os-release", "NAME=\"Fixture\"\nID=ubuntu\n"}}, [] {
        StartPictureRun("");
        utils::Asciiforced = false;
        ClearCaptured();
        utils::CutePrintEnd();
        bool whole = SentPicture() == Bytes(images::UbuntuArt);
        testsupport::Report(utils::getcustomizeddistro() + (whole ? " whole" : " not whole"));
      });
  if (!run.isolated) GTEST_SKIP() << "needs root to make a private mount namespace";
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, "ubuntu whole");
}

}  // namespace
