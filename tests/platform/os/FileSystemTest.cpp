#include "platform/os/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"

using koru::test::ScopedCurrentDir;
using koru::test::ScopedFileSizeLimit;
using koru::test::TempDir;
namespace fs = std::filesystem;

namespace {

size_t EntryCount(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(WriteFileAtomically, CreatesAndReplacesWithExactlyTheBytes) {
  TempDir card;
  const std::string contents[] = {"first", std::string("bin\0ary\r\n", 9), "", std::string(200000, 'z')};
  for (const auto& bytes : contents) {
    ASSERT_TRUE(WriteFileAtomically(card / "ver.dat", bytes));
    EXPECT_EQ(card.Read("ver.dat"), bytes);
    EXPECT_EQ(EntryCount(card.path()), 1u) << "a temporary file stayed behind";
  }
}

TEST(WriteFileAtomically, NewFileGetsTheUsualModeAndAReplacedOneKeepsItsOwn) {
  TempDir card;
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(WriteFileAtomically(card / "new.txt", "x"));
  EXPECT_EQ(fs::status(card / "new.txt").permissions(), fs::perms(0644));
  card.Write("tool.bin", "old");
  fs::permissions(card / "tool.bin", fs::perms(0750));
  ASSERT_TRUE(WriteFileAtomically(card / "tool.bin", "new"));
  EXPECT_EQ(fs::status(card / "tool.bin").permissions(), fs::perms(0750));
  ::umask(mask);
}

TEST(WriteFileAtomically, RelativeNameIsInTheWorkingDirectory) {
  TempDir card;
  ScopedCurrentDir cwd(card.path());
  ASSERT_TRUE(WriteFileAtomically("pass.ini", "serial=1\r\r\n"));
  EXPECT_EQ(card.Read("pass.ini"), "serial=1\r\r\n");
  EXPECT_EQ(EntryCount(card.path()), 1u);
}

TEST(WriteFileAtomically, FailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir card;
  card.Write("ver.dat", "old content");
  bool written;
  {
    ScopedFileSizeLimit limit(16);  // the device fills up part way
    written = WriteFileAtomically(card / "ver.dat", std::string(4096, 'n'));
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(card.Read("ver.dat"), "old content");
  EXPECT_EQ(EntryCount(card.path()), 1u);
}

TEST(WriteFileAtomically, FailsWhereNoFileCanBeMade) {
  TempDir card;
  EXPECT_FALSE(WriteFileAtomically(card / "missing/ver.dat", "x"));
  EXPECT_FALSE(fs::exists(card / "missing"));

  fs::create_directory(card / "folder");
  card.Write("folder/inside", "kept");
  EXPECT_FALSE(WriteFileAtomically(card / "folder", "x"));
  EXPECT_EQ(card.Read("folder/inside"), "kept");
  EXPECT_EQ(EntryCount(card.path()), 1u);

  EXPECT_FALSE(WriteFileAtomically(card.path() / "", "x"));
}

TEST(RemoveStaleTemporaryFiles, RemovesOnlyTheTemporariesOfThatFile) {
  TempDir dir;
  dir.Write(".ver.dat.tmp-123-0-99887766", "partial");
  dir.Write(".ver.dat.tmp-4-17-1", "partial");
  dir.Write(".ver.dat.tmp-notours", "kept");
  dir.Write(".pass.ini.tmp-1-2-3", "another file's");
  dir.Write("ver.dat", "current");
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir / "ver.dat"), 2);
  EXPECT_FALSE(dir.Exists(".ver.dat.tmp-123-0-99887766"));
  EXPECT_FALSE(dir.Exists(".ver.dat.tmp-4-17-1"));
  EXPECT_TRUE(dir.Exists(".ver.dat.tmp-notours"));
  EXPECT_TRUE(dir.Exists(".pass.ini.tmp-1-2-3"));
  EXPECT_EQ(dir.Read("ver.dat"), "current");
}

TEST(MarkExecutable, AddsExecuteWhereReadIsAllowed) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomically(dir / "new_koru-7", "#!/bin/sh\n"));
  ASSERT_TRUE(MarkExecutable(dir / "new_koru-7"));
  auto perms = std::filesystem::status(dir / "new_koru-7").permissions();
  EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
  EXPECT_FALSE(MarkExecutable(dir / "missing"));
}

TEST(RenameNoReplace, NeverOverwrites) {
  TempDir dir;
  ScopedCurrentDir cwd(dir.path());
  dir.Write("a", "A");
  dir.Write("b", "B");
  EXPECT_FALSE(RenameNoReplace("a", "b"));
  EXPECT_EQ(dir.Read("a"), "A");
  EXPECT_EQ(dir.Read("b"), "B");
  EXPECT_TRUE(RenameNoReplace("a", "c"));
  EXPECT_FALSE(dir.Exists("a"));
  EXPECT_EQ(dir.Read("c"), "A");
  EXPECT_FALSE(RenameNoReplace("missing", "d"));
}
