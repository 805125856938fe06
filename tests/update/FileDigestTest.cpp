/*
 * Exercises FileDigest, which reads a named file and returns its Md5Digest or nothing, and
 * DigestHex, which renders a digest as text. The tests compare known hex values for empty, short
 * and multi-megabyte content, fix the raw byte order of the array, expect nothing for folders and
 * missing paths, and check that backslash-separated card paths resolve against the working
 * directory set by ScopedCurrentDir.
 */
#include "update/FileDigest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace {

using koru::test::ScopedCurrentDir;
using koru::test::TempDir;

// More than 1 MiB and not a multiple of any power-of-two buffer, so the last read is a partial one.
std::string LargeContent() {
  std::string bytes(1048576 + 12345, '\0');
  // The pattern repeats every 251 bytes, a period that divides no power-of-two buffer size, so a
  // chunk read twice, skipped or out of order changes the digest.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + 7) % 251);
  return bytes;
}

TEST(FileDigest, KnownVectors) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string content;
    const char* hex;
  };
  const Case cases[] = {
      {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"large", LargeContent(), "a6b46a36d55ddfcfbddb41455509ea3c"},  // from coreutils md5sum
  };
  // Each case writes its own file, named after the case, into one TempDir, so no case reads
  // another's content.
  for (const Case& c : cases) {
    dir.Write(c.name, c.content);
    const std::optional<Md5Digest> digest = FileDigest((dir / c.name).string());
    ASSERT_TRUE(digest) << c.name;
    EXPECT_EQ(DigestHex(*digest), c.hex) << c.name;
  }
}

TEST(FileDigest, BytesAreInRfcOutputOrder) {
  TempDir dir;
  dir.Write("empty", "");
  // These are the empty-file hex digits taken pairwise, so the array itself, not just DigestHex,
  // must hold byte 0 first.
  const Md5Digest expected = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                              0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
  EXPECT_EQ(FileDigest((dir / "empty").string()), expected);
}

TEST(FileDigest, NothingToVouchForGivesNone) {
  TempDir dir;
  // A folder, a missing file and a path through a folder to a missing file all give no digest.
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(FileDigest((dir / "folder").string()));
  EXPECT_FALSE(FileDigest((dir / "missing").string()));
  EXPECT_FALSE(FileDigest((dir / "folder" / "missing").string()));
}

TEST(FileDigest, ReadsCardPathsRelativeToTheWorkingDirectory) {
  TempDir dir;
  dir.Write("Reports/Sub/abc.txt", "abc");
  ScopedCurrentDir cwd(dir.path());
  // The file was written with forward slashes, so this passes only if backslash separators resolve
  // under the working directory chosen above.
  const std::optional<Md5Digest> digest = FileDigest("Reports\\Sub\\abc.txt");
  ASSERT_TRUE(digest);
  EXPECT_EQ(DigestHex(*digest), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
