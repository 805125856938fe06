/*
 * Checks which single names IsSafeName accepts and which slash-separated relative paths
 * IsSafeRelativePath accepts.
 */
#include "server/SafeNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koru::server {
namespace {

TEST(SafeNamesTest, NamesThatCannotLeaveTheirFolder) {
  for (const std::string& name : std::vector<std::string>{"a.log", "2013", "log 1.txt", "\xE6\x97\xA5.log", ".hidden", "a..b",
                                 std::string(255, 'n')}) {
    EXPECT_TRUE(IsSafeName(name)) << name;
  }
  // 255 characters pass and 256 fail; a trailing dot or space, a control or zero byte, and a drive
  // prefix are refused.
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "C:", "c:x", "x.", "x ", ".. ",
                                 "a\tb", std::string("a\0b", 3), std::string(256, 'n')}) {
    EXPECT_FALSE(IsSafeName(name)) << name;
  }
}

TEST(SafeNamesTest, RelativePathsOfSafeNames) {
  for (const std::string& path : std::vector<std::string>{"a", "2013/05", "a/b/c.log"}) EXPECT_TRUE(IsSafeRelativePath(path)) << path;
  // Every segment must be a safe name, so empty, dot and dot-dot segments, backslashes and leading
  // or trailing slashes all fail.
  for (const std::string& path : std::vector<std::string>{"", "/", "/a", "a/", "a//b", "a/../b", "../a", "a/.", "a\\b",
                                 "C:/a", std::string(1024, 'a')}) {
    EXPECT_FALSE(IsSafeRelativePath(path)) << path;
  }
}

}  // namespace
}  // namespace koru::server
