#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sys/output.hpp"
#include "utils/args.hpp"
#include "utils/colors.hpp"

namespace testsupport {

// One write as the program made it: the descriptor and the text.
struct Piece {
  int fd;
  std::string text;
};

inline std::vector<Piece> capturedPieces;

inline void CaptureSink(int fd, std::string_view text) {
  capturedPieces.push_back({fd, std::string(text)});
}

// A fresh run state for every test, with standard output and standard error captured in
// write order; the state is reset again afterwards.
class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    utils::ResetRunState();
    capturedPieces.clear();
    sys::SetOutputSink(CaptureSink);
  }
  void TearDown() override {
    sys::SetOutputSink(nullptr);
    utils::ResetRunState();
  }

  // Everything written to descriptor `fd` so far, joined.
  static std::string Written(int fd) {
    std::string all;
    for (const Piece& p : capturedPieces) {
      if (p.fd == fd) all += p.text;
    }
    return all;
  }
  static std::string Stdout() { return Written(1); }
  static std::string Stderr() { return Written(2); }

  // Forgets what was captured so far.
  static void ClearCaptured() { capturedPieces.clear(); }

  // The colour table of the default colour text, as Initcolor loads it.
  static void LoadDefaultColors() { utils::colors = utils::parseColors(utils::defaultColorText); }
};

}  // namespace testsupport
