#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "update/CardFiles.h"

TEST(CardFiles, OnlyPathsInsideTheCardAreAccepted) {
  struct Case { const char* path; bool inside; };
  const Case cases[] = {
      {"readme.txt", true},         {"Reports\\2026\\table.css", true}, {"a/b.txt", true},
      {"..foo\\x", true},           {"a\\.\\b", true},                  {"", false},
      {"..\\x", false},             {"\\x", false},                     {"/etc/x", false},
      {"C:\\x", false},             {"c:x", false},                     {"a\\..\\..\\x", false},
      {"a/../x", false},            {"a\\..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPathInsideCard(c.path), c.inside) << c.path;
}

TEST(CardFiles, CreatesTheFoldersAlongAPathButNotTheFileName) {
  koru::test::TempDir card;
  koru::test::ScopedCurrentDir cwd(card.path());
  EXPECT_EQ(CreatePathDirectories(L"A\\B\\C\\file.bin"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(card / "A/B/C"));
  EXPECT_FALSE(card.Exists("A/B/C/file.bin"));
  EXPECT_EQ(CreatePathDirectories(L"A\\B\\again.bin"), 0);  // existing folders are fine
  EXPECT_EQ(CreatePathDirectories(L""), 0);
  EXPECT_EQ(CreatePathDirectories(L"plain.bin"), 0);
  card.Write("blocker", "a file where a folder must go");
  EXPECT_EQ(CreatePathDirectories(L"blocker\\x.bin"), 1);
  // Only the first 248 characters are looked at.
  std::wstring longPath(250, L'd');
  longPath[249] = L'\\';
  EXPECT_EQ(CreatePathDirectories(longPath + L"x"), 0);
  EXPECT_FALSE(card.Exists(std::string(249, 'd')));
  // 100 characters of 3 UTF-8 bytes: a folder name longer than the file system takes is a folder that
  // cannot be made, reported as such rather than thrown.
  EXPECT_EQ(CreatePathDirectories(std::wstring(100, L'\u53D6') + L"\\x.bin"), 1);
}
