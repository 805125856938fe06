#include "platform/os/FileSystem.h"
#include "platform/os/FileBatch.h"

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

// Nothing staged reaches its name before the commit; the commit puts everything in place in order.
TEST(AtomicFileBatch, TargetsChangeOnlyAtTheCommitAndInTheOrderStaged) {
  TempDir card;
  card.Write("a.bin", "old a");
  fs::create_directory(card / "sub");
  AtomicFileBatch batch;
  ASSERT_TRUE(batch.Stage(card / "a.bin", "new a"));
  ASSERT_TRUE(batch.Stage(card / "sub/b.bin", "new b"));
  ASSERT_TRUE(batch.Stage(card / "a.bin", "newer a"));  // the later staging wins
  EXPECT_EQ(batch.StagedFiles(), 3u);
  EXPECT_EQ(batch.StagedBytes(), 17u);
  EXPECT_EQ(card.Read("a.bin"), "old a");
  EXPECT_FALSE(fs::exists(card / "sub/b.bin"));
  EXPECT_EQ(card.Read(fs::relative(*batch.StagedFile(card / "sub/./b.bin"), card.path()).string()), "new b");
  EXPECT_TRUE(batch.TouchesStaged(card / "sub/b.bin"));
  EXPECT_TRUE(batch.TouchesStaged(card / "a.bin/inside"));  // a folder where a file is staged
  EXPECT_FALSE(batch.TouchesStaged(card / "sub/c.bin"));

  const AtomicFileBatch::CommitResult result = batch.Commit();
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(card.Read("a.bin"), "newer a");
  EXPECT_EQ(card.Read("sub/b.bin"), "new b");
  EXPECT_EQ(EntryCount(card.path()), 2u);
  EXPECT_EQ(EntryCount(card / "sub"), 1u);
  EXPECT_EQ(batch.StagedFiles(), 0u);
}

TEST(AtomicFileBatch, FailuresLeaveTargetsAsTheyWereAndNoTemporaries) {
  TempDir card;
  card.Write("kept.bin", "old");
  fs::create_directory(card / "folder");
  {
    AtomicFileBatch batch;
    EXPECT_FALSE(batch.Stage(card / "folder", "x"));  // refused at once, not at the commit
    EXPECT_FALSE(batch.Stage(card / "missing/x.bin", "x"));
    {
      ScopedFileSizeLimit limit(16);
      EXPECT_FALSE(batch.Stage(card / "kept.bin", std::string(4096, 'n')));
    }
    ASSERT_TRUE(batch.Stage(card / "kept.bin", "discarded"));
    ASSERT_TRUE(batch.Stage(card / "new.bin", "discarded"));
    EXPECT_EQ(batch.StagedFiles(), 2u);
  }  // destroyed uncommitted
  EXPECT_EQ(card.Read("kept.bin"), "old");
  EXPECT_EQ(EntryCount(card.path()), 2u);

  // A rename that fails part way: the files before it are in place, it and the rest are gone.
  AtomicFileBatch batch;
  fs::create_directory(card / "late");
  ASSERT_TRUE(batch.Stage(card / "first.bin", "1"));
  ASSERT_TRUE(batch.Stage(card / "late/second.bin", "2"));
  ASSERT_TRUE(batch.Stage(card / "third.bin", "3"));
  fs::rename(*batch.StagedFile(card / "late/second.bin"), card / "moved-away");
  const AtomicFileBatch::CommitResult result = batch.Commit();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.firstFailed, 1u);
  EXPECT_EQ(card.Read("first.bin"), "1");
  EXPECT_FALSE(fs::exists(card / "third.bin"));
  fs::remove(card / "moved-away");
  EXPECT_EQ(EntryCount(card.path()), 4u);  // kept.bin, folder, first.bin, late
  EXPECT_EQ(EntryCount(card / "late"), 0u);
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
