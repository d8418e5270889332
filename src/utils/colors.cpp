#include <utility>

#include "sys/fs.hpp"
#include "utils/args.hpp"
#include "utils/colors.hpp"
#include "utils/configfolder.hpp"

namespace utils {

constexpr std::string_view defaultColorText =
    "red 255 38 116 \ngreen 16 210 117\nblue 104 174 212\nwhite 250 253 255";

constexpr std::string_view defaultColorText16 =
    "red 255 0 0 \ngreen 0 255 0\nblue 0 0 255\nwhite 255 255 255";

ColorTable parseColors(std::string_view text) { return ColorTable(std::string(text)); }

void Initcolor() {
  const std::string name(kColorFileName);
  int folder = ConfigFolder();
  if (folder >= 0 && sys::IsMissing(existcolorconf)) {
    colorFileCreated = sys::CreateFileWhole(folder, name, defaultColorText) == 0;
  }
  if (Defaultcolor || !HasConfigFolder()) {
    // Under --nocolorconf the file's text would be thrown away unseen, so it is not read at
    // all; a run without a configuration folder has no file of the user's to read.
    colors = parseColors(defaultColorText);
    return;
  }
  sys::FileContents file;
  if (folder >= 0) file = sys::ReadWholeFileAt(folder, name);
  colors = folder >= 0 && file.error == 0 ? ColorTable(std::move(file.data)) : ColorTable();
}

void writeColorFile16() {
  if (!sys::IsMissing(existcolorconf) || colorFile16Done) return;
  // Every rewrite in a run would write the same bytes, so the first one is enough. Only a
  // file this run made is replaced; anything else found there now belongs to someone else.
  // The folder is the one opened at the start, whatever its name leads to by now.
  colorFile16Done = true;
  int folder = ConfigFolder();
  if (folder < 0) return;
  const std::string name(kColorFileName);
  if (colorFileCreated) {
    sys::ReplaceFileWhole(folder, name, defaultColorText16);
  } else {
    colorFileCreated = sys::CreateFileWhole(folder, name, defaultColorText16) == 0;
  }
}

bool ColorFileRewritePending() {
  return colorold && sys::IsMissing(existcolorconf) && !colorFile16Done;
}

}  // namespace utils
