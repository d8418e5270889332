// Which logo an os-release gets: the identifier's own (as it is, in lower case, or through an
// alias), else the first ID_LIKE word with one, else the fallback; a forced identifier and
// picture mode look at nothing but their own key, exactly.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "harness.hpp"

namespace {

// The logo column alone: an empty layout prints no text, so the run shows every logo row.
e2e::Result LogoRun(std::string_view osRelease, std::vector<std::string> args = {}) {
  e2e::Run run;
  run.files["/etc/os-release"] = e2e::File(osRelease);
  run.homeFiles[".config/glimmerpaw/conf"] = "";
  run.args = std::move(args);
  return e2e::RunGlimmerpaw(run);
}

struct FamilyCase {
  std::string_view name;
  std::string_view osRelease;
  std::vector<std::string> args;
  std::string_view want;  // the identifier whose own os-release gives the same banner
};

void PrintTo(const FamilyCase& c, std::ostream* stream) { *stream << c.name; }

class LogoFamilyTest : public e2e::SandboxTest,
                       public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(LogoFamilyTest, ShowsTheLogoOfTheChosenIdentifier) {
  const FamilyCase& c = GetParam();
  e2e::Result got = LogoRun(c.osRelease, c.args);
  e2e::Result want = LogoRun("ID=" + std::string(c.want) + "\n", c.args);
  ASSERT_EQ(got.status, 0) << got;
  ASSERT_EQ(want.status, 0) << want;
  EXPECT_EQ(got.out, want.out);
  EXPECT_EQ(got.err, "");
  // The reference itself is the logo asked for, not the fallback.
  if (c.want != "nosuchdistro") {
    EXPECT_NE(want.out, LogoRun("ID=nosuchdistro\n").out) << c.want;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogoFamilyTest,
    ::testing::Values(
        FamilyCase{"IdAlone", "ID=debian\n", {}, "debian"},
        FamilyCase{"OwnLogoBeforeTheFamily", "ID=rocky\nID_LIKE=\"rhel centos fedora\"\n", {},
                   "rocky"},
        FamilyCase{"FamilyOfOneWord", "ID=trisquel\nID_LIKE=debian\n", {}, "debian"},
        FamilyCase{"FirstFamilyWordWithALogo",
                   "NAME=Example\nID_LIKE=\"nosuch  rhel fedora\"\nID=scientific\n", {}, "rhel"},
        FamilyCase{"QuotesAsForId", "ID=\"tuxedo\"\nID_LIKE=\"\"ubuntu debian\"\"\n", {},
                   "ubuntu"},
        FamilyCase{"CarriageReturnLineEnds", "ID=pika\r\nID_LIKE=\"ubuntu debian\"\r\n", {},
                   "ubuntu"},
        FamilyCase{"NoFamilyWordHasALogo", "ID=nosuch\nID_LIKE=\"other none\"\n", {},
                   "nosuchdistro"},
        FamilyCase{"EmptyFamily", "ID=nosuch\nID_LIKE=\n", {}, "nosuchdistro"},
        FamilyCase{"ForcedWithoutALogoIgnoresTheFamily", "ID=trisquel\nID_LIKE=debian\n",
                   {"--distro=nosuch"}, "nosuchdistro"},
        FamilyCase{"ForcedWithALogo", "ID=trisquel\nID_LIKE=debian\n", {"--distro=alpine"},
                   "alpine"},
        FamilyCase{"PictureModeIsKeyedByIdAlone", "ID=nosuch\nID_LIKE=arch\n", {"--usepng"},
                   "nosuchdistro"},
        // Identifiers as some systems ship them: in capitals, or an edition's own name.
        FamilyCase{"IdInCapitals", "ID=Debian\nID_LIKE=arch\n", {}, "debian"},
        FamilyCase{"AliasBeforeTheFamily", "ID=sles_sap\nID_LIKE=\"suse arch\"\n", {}, "sles"},
        FamilyCase{"RenamedSystem", "ID=mariner\n", {}, "azurelinux"},
        FamilyCase{"EditionByPrefix", "ID=puppy_fossapup64\nID_LIKE=ubuntu\n", {}, "puppy"},
        FamilyCase{"FamilyWordInCapitals", "ID=nosuch\nID_LIKE=\"Other ARCH\"\n", {}, "arch"},
        FamilyCase{"ForcedIsExactInLetterCase", "ID=arch\n", {"--distro=Debian"},
                   "nosuchdistro"},
        FamilyCase{"ForcedTakesNoAlias", "ID=arch\n", {"--distro=sled"}, "nosuchdistro"},
        FamilyCase{"PictureModeIsKeyedByTheExactId", "ID=Arch\n", {"--usepng"},
                   "nosuchdistro"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
