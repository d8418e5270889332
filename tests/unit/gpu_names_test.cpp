/*
 * Checks how adapter names are cut out of lspci's text: on a line containing "VGA", the name runs
 * from after ": " to the next " (" or the line's end. Names from several lines are joined with
 * nothing between them.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/data.hpp"

namespace {

TEST(ExtractGpuNames, TakesTheNameOfEveryVgaLine) {
  struct Case {
    std::string_view name;
    std::string_view lspci;
    std::string_view gpus;
  };
  // In "x VGA: (rev 1)" the name starts after the blank of ": ", so the remaining "(rev 1)" has no
  // blank before its bracket, no " (" is found, and the rest of the line is the name. Lines
  // without an upper-case "VGA" add nothing.
  const Case cases[] = {
      {"one adapter",
       "01:00.0 VGA compatible controller: Example Vendor Model X [Series 1] (rev a1) "
       "(prog-if 00 [VGA controller])\n",
       "Example Vendor Model X [Series 1]"},
      {"two adapters run together",
       "00:02.0 VGA compatible controller: Maker A HD 620 (rev 02)\n"
       "\tFlags: bus master, fast devsel, latency 0, IRQ 130\n"
       "01:00.0 VGA compatible controller: Maker B GP107M (rev a1)\n",
       "Maker A HD 620Maker B GP107M"},
      {"no VGA line",
       "00:1f.3 Audio device: Maker A Sound (rev 21)\n03:00.0 3D controller: Maker B X (rev a1)\n",
       ""},
      {"empty output", "", ""},
      {"case matters", "00:02.0 vga compatible controller: Nope (rev 1)\n", ""},
      {"VGA anywhere in the line", "\tKernel driver in use: VGA thing (x)\n", "VGA thing"},
      {"no \": \" starts at the line's start", "VGA device (rev 1)", "VGA device"},
      {"no \" (\" runs to the line's end", "00:02.0 VGA compatible controller: Name Only",
       "Name Only"},
      {"\" (\" before the \": \" is not the end",
       "00:02.0 VGA (weird) controller: Real Name (rev 1)\n", "Real Name"},
      {"neither", "VGA", "VGA"},
      {"the blank of \": \" does not start a \" (\"", "x VGA: (rev 1)\n", "(rev 1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(data::ExtractGpuNames(c.lspci), c.gpus) << c.name;
}

}  // namespace
