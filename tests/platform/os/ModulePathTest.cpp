/*
 * Checks that the module path names the running test binary as an absolute path, in both UTF-8 and
 * wide form. It also checks that the drive root is the folder holding that path, with a trailing
 * slash, including the edge cases of a bare name and an empty path.
 */
#include "platform/os/ModulePath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/TextConvert.h"

TEST(ModulePath, NamesTheRunningExecutable) {
  const std::string path = GetModuleFilePath();
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
  // The check uses equivalent rather than string equality, so the two paths may spell the same
  // file differently and still pass.
  EXPECT_TRUE(std::filesystem::equivalent(path, KORU_TEST_BINARY_PATH)) << path;
  EXPECT_EQ(GetModuleFilePathW(), Utf8ToWide(path));
  EXPECT_EQ(GetProgramDriveRoot(), Utf8ToWide(std::filesystem::path(path).parent_path().string() + "/"));
}

TEST(ModulePath, DriveRootIsTheFolderHoldingTheProgram) {
  struct Case {
    std::wstring modulePath;
    std::wstring root;
  };
  const Case cases[] = {
      {L"/media/card/koru-7", L"/media/card/"},
      {L"/media/\u30AB\u30FC\u30C9/new_koru-7", L"/media/\u30AB\u30FC\u30C9/"},
      {L"/koru-7", L"/"},
      {L"koru-7", L""},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(DriveRootOf(c.modulePath), c.root) << WideToUtf8(c.modulePath);
  // Appending a folder name gives a path in the card's root.
  EXPECT_EQ(DriveRootOf(L"/media/card/koru-7") + L"logs", L"/media/card/logs");
}
