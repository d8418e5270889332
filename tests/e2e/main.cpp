#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "userns.hpp"

// Run by an ordinary user, the tests first become root of a user namespace of their own, so
// that every test runs as it does for root; when that fails the sandbox tests are skipped.
int main(int argc, char** argv) {
  if (std::string why = e2e::EnterUserNamespace(); !why.empty()) {
    std::fprintf(stderr, "e2e: no user namespace (%s)\n", why.c_str());
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
