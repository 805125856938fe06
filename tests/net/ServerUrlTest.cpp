#include "net/ServerUrl.h"

#include <gtest/gtest.h>

#include "BuildConfig.h"

TEST(ServerUrlTest, BaseComesFromTheBuildUntilATestReplacesIt) {
  EXPECT_EQ(ServerBaseUrlUtf8(), KORU_SERVER_URL);
  EXPECT_EQ(ServerUrl(L"/script/update.php"), std::wstring(L"" KORU_SERVER_URL) + L"/script/update.php");

  SetServerBaseUrlForTesting("http://127.0.0.1:5555");
  EXPECT_EQ(ServerUrl(L"/script/get.php"), L"http://127.0.0.1:5555/script/get.php");
  EXPECT_EQ(ServerBaseUrlUtf8(), "http://127.0.0.1:5555");
  SetServerBaseUrlForTesting(KORU_SERVER_URL);
}
