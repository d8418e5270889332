#include "sys/fs.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "support/dir_entries.hpp"
#include "support/temp_dir.hpp"

namespace {

using testsupport::Entries;
using testsupport::TempDir;

TEST(PathHelpers, DirNameAndBaseName) {
  EXPECT_EQ(sys::DirName("/home/alice/.config/glimmerpaw/colors"), "/home/alice/.config/glimmerpaw");
  EXPECT_EQ(sys::DirName("/.config/glimmerpaw/colors"), "/.config/glimmerpaw");
  EXPECT_EQ(sys::DirName("//home//a/./b/../.config/glimmerpaw/conf"), "/home/a/.config/glimmerpaw");
  EXPECT_EQ(sys::DirName("/x"), "/");
  EXPECT_EQ(sys::DirName("rel/x"), "rel");
  EXPECT_EQ(sys::DirName("x"), ".");
  EXPECT_EQ(sys::DirName("/../x"), "/");
  EXPECT_EQ(sys::BaseName("/usr/bin/zsh"), "zsh");
  EXPECT_EQ(sys::BaseName("/usr/bin/zsh///"), "zsh");
  EXPECT_EQ(sys::BaseName("zsh"), "zsh");
  EXPECT_EQ(sys::BaseName("///"), "/");
  EXPECT_EQ(sys::BaseName(""), ".");
}

TEST(QueryStatus, TellsMissingFromOtherFailures) {
  TempDir dir;
  EXPECT_EQ(sys::QueryStatus(dir.path()), 0);
  EXPECT_TRUE(sys::IsMissing(sys::QueryStatus(dir.path() + "/nope")));
  dir.Write("file", "x");
  // A file where a directory is expected is ENOTDIR: present, not missing.
  int notDir = sys::QueryStatus(dir.path() + "/file/sub");
  EXPECT_NE(notDir, 0);
  EXPECT_FALSE(sys::IsMissing(notDir));
  ASSERT_EQ(symlink("dangling-target", (dir.path() + "/link").c_str()), 0);
  EXPECT_TRUE(sys::IsMissing(sys::QueryStatus(dir.path() + "/link")));
}

TEST(ReadWholeFile, ReadsAProcFileWhoseStatusSaysEmpty) {
  sys::FileContents proc = sys::ReadWholeFile("/proc/self/status");
  EXPECT_EQ(proc.error, 0);
  EXPECT_NE(proc.data.find("VmRSS"), std::string::npos);
}

TEST(CreateFileWhole, CreatesOnlyWhenMissingAndLeavesNoTemporary) {
  TempDir dir;
  std::string path = dir.path() + "/conf";
  mode_t old = umask(022);
  EXPECT_EQ(sys::CreateFileWhole(path, "hello"), 0);
  umask(old);
  EXPECT_EQ(dir.Read("conf"), "hello");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  // An existing file is never truncated or rewritten.
  EXPECT_EQ(sys::CreateFileWhole(path, "other"), EEXIST);
  EXPECT_EQ(dir.Read("conf"), "hello");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"conf"});

  // A folder that does not exist: nothing created anywhere.
  EXPECT_EQ(sys::CreateFileWhole(dir.path() + "/no/conf", "x"), ENOENT);
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"conf"});
}

TEST(ReplaceFileWhole, SwapsContentsInOneStep) {
  TempDir dir;
  dir.Write("colors", "0123456789 long old text");
  EXPECT_EQ(sys::ReplaceFileWhole(dir.path() + "/colors", "new"), 0);
  EXPECT_EQ(dir.Read("colors"), "new");
  EXPECT_EQ(Entries(dir.path()), std::set<std::string>{"colors"});
}

TEST(MakeDirectory, OneLevelOnly) {
  TempDir dir;
  EXPECT_EQ(sys::MakeDirectory(dir.path() + "/a/b"), ENOENT);
  EXPECT_EQ(sys::MakeDirectory(dir.path() + "/a"), 0);
  EXPECT_EQ(sys::MakeDirectory(dir.path() + "/a"), EEXIST);
}

}  // namespace
