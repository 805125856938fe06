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
