#include <gtest/gtest.h>

#include <string>

#include "data/data.hpp"
#include "images/images.hpp"
#include "support/printing_fixture.hpp"
#include "sys/base64.hpp"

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

  // `rows` text rows of one segment each, ended unless `leaveLastOpen`.
  static void PrintRows(int rows, bool leaveLastOpen = false) {
    for (int i = 0; i < rows; ++i) {
      utils::CutePrint("r", "*");
      if (!leaveLastOpen || i + 1 < rows) utils::CuteNewLine();
    }
  }

  // Index of the first captured piece that is exactly `text`, or the number of pieces.
  static std::size_t IndexOf(std::string_view text) {
    for (std::size_t i = 0; i < capturedPieces.size(); ++i) {
      if (capturedPieces[i].text == text) return i;
    }
    return capturedPieces.size();
  }

  // The base64 text written between the header and the trailer.
  static std::string PictureData() {
    std::size_t header = IndexOf(kHeader);
    std::string data;
    for (std::size_t i = header + 1; i + 1 < capturedPieces.size(); ++i) {
      EXPECT_LE(capturedPieces[i].text.size(), sys::base64ChunkSize);
      data += capturedPieces[i].text;
    }
    return data;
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

TEST_F(PictureTest, OpenLastRowIsEndedFirst) {
  PrintRows(20, true);
  utils::CutePrintEnd();
  std::string out = Stdout();
  std::string tail = "r\x1b[0m\n" + std::string(kSave) + "\x1b[20A";
  ASSERT_NE(out.find(tail), std::string::npos) << out;
  EXPECT_EQ(utils::logoIndex, 20);
  EXPECT_FALSE(utils::isInProgressLine);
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

TEST_F(PictureTest, PictureKey) {
  utils::Forceddistro = "";
  EXPECT_EQ(utils::getcustomizeddistro(), "");
  utils::Forceddistro = "Ubuntu";
  EXPECT_EQ(utils::getcustomizeddistro(), "Ubuntu");
  utils::Asciiforced = false;
  EXPECT_EQ(utils::getcustomizeddistro(), data::GetDistroVariable("ID"));
}

// The whole picture in base64 between header and trailer, as the terminal receives it.
TEST_F(PictureTest, SendsTheBuiltInPictures) {
  if (images::DistroImages("arch").empty() && images::DistroImages("ubuntu").empty()) {
    GTEST_SKIP() << "this tree has no pictures built in yet";
  }
  struct Case {
    std::string_view key;
    std::size_t bytes;
    std::size_t characters;
    std::string_view ending;
  };
  const Case cases[] = {
      {"arch", 142212, 189616, ""},
      {"zorp", 142212, 189616, ""},
      {"ubuntu", 40534, 54048, "=="},
  };
  for (const Case& c : cases) {
    StartPictureRun(c.key);
    ClearCaptured();
    utils::CutePrintEnd();
    SCOPED_TRACE(std::string(c.key));
    EXPECT_EQ(images::DistroImages(c.key).size(), c.bytes);
    std::string data = PictureData();
    EXPECT_EQ(data.size(), c.characters);
    std::size_t padding = data.size() - data.find_last_not_of('=') - 1;
    EXPECT_EQ(padding, c.ending.size());
    EXPECT_EQ(capturedPieces.back().text, kTrailer);
    // Streamed in pieces, never as one text.
    EXPECT_EQ(capturedPieces.size() - IndexOf(kHeader) - 2,
              (c.characters + sys::base64ChunkSize - 1) / sys::base64ChunkSize);
  }
}

}  // namespace
