/*
 * Tests the sys file helpers: path splitting, status queries, whole-file creation and replacement,
 * folder opening, and the clearing of what an interrupted run left behind. The tests that write do
 * so in fresh temporary directories, and the helpers under test are given an open directory
 * descriptor plus a plain name rather than a full path. Results come back as errno values with 0
 * for success, so the checks name the exact error where it matters. After a change the directory
 * is listed as a set, which shows a stray temporary as well as a missing file.
 */
#include "sys/fs.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>

#include "support/dir_entries.hpp"
#include "support/temp_dir.hpp"

namespace {

using testsupport::Entries;
using testsupport::TempDir;

// Both helpers work on the text of the path alone; none of these paths has to exist.
TEST(PathHelpers, DirNameAndBaseName) {
  EXPECT_EQ(sys::DirName("/home/alice/.config/glimmerpaw/colors"), "/home/alice/.config/glimmerpaw");
  EXPECT_EQ(sys::DirName("/.config/glimmerpaw/colors"), "/.config/glimmerpaw");
  // Repeated slashes collapse, "." drops out and "b/.." cancels, leaving
  // /home/a/.config/glimmerpaw/conf, whose last part is then cut off.
  EXPECT_EQ(sys::DirName("//home//a/./b/../.config/glimmerpaw/conf"), "/home/a/.config/glimmerpaw");
  EXPECT_EQ(sys::DirName("/x"), "/");
  EXPECT_EQ(sys::DirName("rel/x"), "rel");
  EXPECT_EQ(sys::DirName("x"), ".");
  // ".." at the root stays at the root, so this is the same as "/x".
  EXPECT_EQ(sys::DirName("/../x"), "/");
  EXPECT_EQ(sys::BaseName("/usr/bin/zsh"), "zsh");
  EXPECT_EQ(sys::BaseName("/usr/bin/zsh///"), "zsh");
  EXPECT_EQ(sys::BaseName("zsh"), "zsh");
  // A path of slashes only has no last part to give, so the root itself is the answer, while the
  // empty path gives ".".
  EXPECT_EQ(sys::BaseName("///"), "/");
  EXPECT_EQ(sys::BaseName(""), ".");
}

// The query returns 0 or an errno value, and IsMissing sorts that value: callers may create a file
// that is missing, but must not take another failure for absence.
TEST(QueryStatusAt, TellsMissingFromOtherFailures) {
  TempDir dir;
  EXPECT_EQ(sys::QueryStatusAt(AT_FDCWD, dir.path()), 0);
  EXPECT_TRUE(sys::IsMissing(sys::QueryStatusAt(AT_FDCWD, dir.path() + "/nope")));
  dir.Write("file", "x");
  // A file where a directory is expected is ENOTDIR: present, not missing.
  int notDir = sys::QueryStatusAt(AT_FDCWD, dir.path() + "/file/sub");
  EXPECT_NE(notDir, 0);
  EXPECT_FALSE(sys::IsMissing(notDir));
  // The link itself exists, but the query follows it, so a link to nothing counts as missing.
  ASSERT_EQ(symlink("dangling-target", (dir.path() + "/link").c_str()), 0);
  EXPECT_TRUE(sys::IsMissing(sys::QueryStatusAt(AT_FDCWD, dir.path() + "/link")));
}

// Files in /proc report size 0 in their status, so a reader that trusted the size would return
// nothing. VmRSS stands well inside the text, which shows that real content came back.
TEST(ReadWholeFile, ReadsAProcFileWhoseStatusSaysEmpty) {
  sys::FileContents proc = sys::ReadWholeFile("/proc/self/status");
  EXPECT_EQ(proc.error, 0);
  EXPECT_NE(proc.data.find("VmRSS"), std::string::npos);
}

// The folder a test's files are made in, opened the way the run opens its own.
sys::Descriptor Open(const std::string& path) {
  // Folder carries both the descriptor and the error. The descriptor is moved out, so the caller
  // owns it and must keep it alive while it uses get().
  sys::Folder folder = sys::OpenFolder(AT_FDCWD, path);
  EXPECT_EQ(folder.error, 0) << path;
  return std::move(folder.fd);
}

TEST(CreateFileWhole, CreatesOnlyWhenMissingAndLeavesNoTemporary) {
  TempDir dir;
  sys::Descriptor folder = Open(dir.path());
  std::string path = dir.path() + "/conf";
  // The mode check below expects exactly 0644, which depends on the process's umask. It is fixed
  // for the one call and then put back, since the umask is shared by the whole test program.
  mode_t old = umask(022);
  EXPECT_EQ(sys::CreateFileWhole(folder.get(), "conf", "hello"), 0);
  umask(old);
  EXPECT_EQ(dir.Read("conf"), "hello");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // An existing file is never truncated or rewritten.
  EXPECT_EQ(sys::CreateFileWhole(folder.get(), "conf", "other"), EEXIST);
  EXPECT_EQ(dir.Read("conf"), "hello");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"conf"});

  // A folder that does not exist: nothing created anywhere.
  EXPECT_EQ(sys::CreateFileWhole(folder.get(), "no/conf", "x"), ENOENT);
  // The listing is unchanged, so the failed call left neither a temporary nor a folder named "no".
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"conf"});
}

TEST(CreateFileWhole, ADanglingLinkInPlaceIsNotFollowed) {
  TempDir dir;
  TempDir elsewhere;
  sys::Descriptor folder = Open(dir.path());
  // The link's target does not exist. A create that followed the link would make it in the other
  // directory, where the listing below would show it.
  ASSERT_EQ(symlink((elsewhere.path() + "/target").c_str(), (dir.path() + "/conf").c_str()), 0);
  EXPECT_EQ(sys::CreateFileWhole(folder.get(), "conf", "x"), EEXIST);
  EXPECT_EQ(Entries(elsewhere.path()), std::set<std::string>{});
}

TEST(ReplaceFileWhole, SwapsContentsInOneStep) {
  TempDir dir;
  sys::Descriptor folder = Open(dir.path());
  // The old text is 24 bytes and the new one 3, so a rewrite in place without truncation would
  // leave a visible tail.
  dir.Write("colors", "0123456789 long old text");
  EXPECT_EQ(sys::ReplaceFileWhole(folder.get(), "colors", "new"), 0);
  EXPECT_EQ(dir.Read("colors"), "new");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"colors"});
}

// The folder is the one opened, whatever its name leads to since: a link swapped in for it
// sends nothing elsewhere.
TEST(ReplaceFileWhole, GoesToTheFolderOpenedEvenAfterItsNameIsALinkElsewhere) {
  TempDir home;
  TempDir elsewhere;
  ASSERT_EQ(mkdir((home.path() + "/glimmerpaw").c_str(), 0755), 0);
  home.Write("glimmerpaw/colors", "ours");
  elsewhere.Write("colors", "theirs");
  // The descriptor has to be taken before the rename. It refers to the directory itself, not its
  // name, so it goes along to "moved" while the old name becomes a link to the other directory.
  sys::Descriptor folder = Open(home.path() + "/glimmerpaw");
  ASSERT_EQ(rename((home.path() + "/glimmerpaw").c_str(), (home.path() + "/moved").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (home.path() + "/glimmerpaw").c_str()), 0);
  EXPECT_EQ(sys::ReplaceFileWhole(folder.get(), "colors", "new"), 0);
  EXPECT_EQ(sys::CreateFileWhole(folder.get(), "conf", "layout"), 0);
  EXPECT_EQ(elsewhere.Read("colors"), "theirs");
  EXPECT_EQ(Entries(elsewhere.path()), std::set<std::string>{"colors"});
  EXPECT_EQ(home.Read("moved/colors"), "new");
  EXPECT_EQ(home.Read("moved/conf"), "layout");
}

TEST(MakeFolder, OneLevelOnlyAndNeverThroughALink) {
  TempDir dir;
  TempDir elsewhere;
  sys::Descriptor parent = Open(dir.path());
  // The parent "a" does not exist yet, and the call makes no intermediate levels. The order
  // matters: once "a" is made below, this would no longer give ENOENT.
  EXPECT_EQ(sys::MakeFolder(parent.get(), "a/b").error, ENOENT);
  sys::Folder made = sys::MakeFolder(parent.get(), "a");
  EXPECT_EQ(made.error, 0);
  EXPECT_TRUE(made.fd.valid());
  // Made by someone else meanwhile: opened all the same.
  EXPECT_EQ(sys::MakeFolder(parent.get(), "a").error, 0);
  dir.Write("file", "x");
  EXPECT_EQ(sys::MakeFolder(parent.get(), "file").error, ENOTDIR);
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (dir.path() + "/link").c_str()), 0);
  // The link leads to a real directory, yet no descriptor may come back. The exact error is left
  // open; only success is ruled out.
  sys::Folder linked = sys::MakeFolder(parent.get(), "link");
  EXPECT_FALSE(linked.fd.valid());
  EXPECT_NE(linked.error, 0);
  // Opening an existing folder follows a link: users keep their folders where they like.
  EXPECT_EQ(sys::OpenFolder(parent.get(), "link").error, 0);
  EXPECT_EQ(sys::OpenFolder(parent.get(), "file").error, ENOTDIR);
  EXPECT_TRUE(sys::IsMissing(sys::OpenFolder(parent.get(), "none").error));
}

// What RemoveLeftovers takes and leaves, by name, age and (for a marker) what the marker
// records; `file` is the marker's file, nullopt when it is missing.
TEST(RemoveLeftovers, TakesOnlyWhatAKilledRunLeft) {
  // One row per situation. The two flags at the end are the expected outcome for the entry itself
  // and for conf beside it.
  struct Case {
    const char* name;
    std::string entry;        // the leftover's name
    std::string contents;     // its contents
    int ageSeconds;           // how long ago it was last changed
    std::optional<std::string> file;  // for a marker: conf's contents before, nullopt: none
    bool entryRemoved;
    bool fileRemoved;
  };
  const std::string marker = std::string(sys::kPartialPrefix) + "conf";
  const std::string temp =
      std::string(sys::kTempPrefix) + std::to_string(getpid()) + "-abcdefghijkl";
  // The child exits at once and is waited for, which frees its id; an unreaped child would still
  // count as an existing process. _exit keeps the child from running the test program's exit
  // handlers.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string deadTemp =
      std::string(sys::kTempPrefix) + std::to_string(gone) + "-abcdefghijkl";
  // A marker records its maker's id, the text being written and a final NUL.
  const std::string record = std::to_string(getpid()) + "\nprintln red hi\n" + '\0';
  // The NUL is appended as a char, because one inside the literal would merely end the C string
  // and be lost.
  const std::string deadRecord = std::to_string(gone) + "\nprintln red hi\n" + '\0';

  // conf is removed only when it is a proper beginning of the recorded text "println red hi\n": ""
  // and "println r" go, the whole text and "println blue x\n" stay. A marker without its final NUL
  // proves nothing about conf, so conf stays even when empty. With no conf, the marker goes once
  // it is older than kStaleSeconds or its maker is gone.
  const Case cases[] = {
      {"stale temporary", temp, "x", sys::kStaleSeconds + 5, std::nullopt, true, false},
      {"fresh temporary of a live run", temp, "x", 1, std::nullopt, false, false},
      {"fresh temporary of a run that is gone", deadTemp, "x", 1, std::nullopt, true, false},
      {"someone else's hidden file", ".colors.swp", "x", 3600, std::nullopt, false, false},
      {"file cut short before its first byte", marker, record, 1, "", true, true},
      {"file cut short in the middle", marker, record, 1, "println r", true, true},
      {"file whole", marker, record, 1, "println red hi\n", true, false},
      {"file the user's since", marker, record, 1, "println blue x\n", true, false},
      {"marker itself cut short: the file is not ours", marker, "1\nprintln re", 1, "", true,
       false},
      {"file never made, marker stale", marker, record, sys::kStaleSeconds + 5, std::nullopt,
       true, false},
      {"file not made yet by a live run", marker, record, 1, std::nullopt, false, false},
      {"file never made, maker gone", marker, deadRecord, 1, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write(c.entry, c.contents);
    // The times are set back after the write, since writing would set them to now. Slot 0 is the
    // access time and slot 1 the modification time.
    timespec when[2] = {{time(nullptr) - c.ageSeconds, 0}, {time(nullptr) - c.ageSeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir.path() + "/" + c.entry).c_str(), when, 0), 0);
    if (c.file) dir.Write("conf", *c.file);
    sys::Descriptor folder = Open(dir.path());
    sys::RemoveLeftovers(folder.get());
    std::set<std::string> left = Entries(dir.path());
    EXPECT_EQ(!left.contains(c.entry), c.entryRemoved);
    // Without a conf in the case this is false whatever the listing says, which matches the false
    // in those rows.
    EXPECT_EQ(c.file && !left.contains("conf"), c.fileRemoved);
    // A conf that stays must also keep its bytes, not just its name.
    if (c.file && !c.fileRemoved) {
      EXPECT_EQ(dir.Read("conf"), *c.file);
    }
  }
}

}  // namespace
