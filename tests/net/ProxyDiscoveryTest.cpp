#include "net/ProxyDiscovery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/ServerUrl.h"

namespace {

// Sources as a test sets them up; records what the discovery asked.
class FakeProxySources : public IProxySources {
 public:
  std::optional<UserProxySettings> user;
  std::wstring lookupAnswer;
  std::wstring defaultProxy;
  bool wow64 = false;
  std::optional<RegistryValue> registry;

  std::vector<std::string> calls;
  std::vector<std::pair<std::wstring, AutoProxyLookup>> lookups;
  std::vector<bool> registryViews;

  std::optional<UserProxySettings> UserSettings() override {
    calls.push_back("user");
    return user;
  }
  std::wstring ProxyForUrl(const std::wstring& url, const AutoProxyLookup& lookup) override {
    calls.push_back("lookup");
    lookups.emplace_back(url, lookup);
    return lookupAnswer;
  }
  std::wstring DefaultProxy() override {
    calls.push_back("default");
    return defaultProxy;
  }
  bool IsWow64() override { return wow64; }
  std::optional<RegistryValue> WinHttpSettings(bool view64) override {
    calls.push_back("registry");
    registryViews.push_back(view64);
    return registry;
  }
};

void PutWord(std::vector<unsigned char>& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A stored setting: mark, zero word, flags, declared length, then the text (and optional trailing
// bytes, as the bypass list would be).
RegistryValue Setting(std::uint32_t mark, std::uint32_t flags, const std::string& proxy,
                      std::size_t trailing = 4, std::uint32_t second = 0) {
  RegistryValue value;
  value.isBinary = true;
  value.bytes.assign(16 + proxy.size() + trailing, 0);
  PutWord(value.bytes, 0, mark);
  PutWord(value.bytes, 4, second);
  PutWord(value.bytes, 8, flags);
  PutWord(value.bytes, 12, static_cast<std::uint32_t>(proxy.size()));
  std::copy(proxy.begin(), proxy.end(), value.bytes.begin() + 16);
  return value;
}

class ProxyDiscoveryTest : public ::testing::Test {
 protected:
  ProxyDiscoveryTest() { SetServerBaseUrlForTesting("http://updates.example:8080"); }
  ~ProxyDiscoveryTest() override { SetServerBaseUrlForTesting(m_originalBase); }

  const std::string m_originalBase = ServerBaseUrlUtf8();
  FakeProxySources sources;
  std::wstring out = L"untouched";
};

TEST_F(ProxyDiscoveryTest, FixedProxyOfTheUserWinsAsGiven) {
  sources.user = UserProxySettings{true, L"http://wpad/proxy.pac", L"http=a:1;https=b:2", L"<local>"};
  sources.lookupAnswer = L"auto:3128";
  sources.defaultProxy = L"machine:3128";
  ASSERT_TRUE(DiscoverProxy(out, sources));
  EXPECT_EQ(out, L"http=a:1;https=b:2");
  EXPECT_EQ(sources.calls, (std::vector<std::string>{"user"}));
}

TEST_F(ProxyDiscoveryTest, AutomaticLookupAsksForTheServerRoot) {
  struct Case {
    bool autoDetect;
    std::wstring script;
    bool expectLookup;
    bool expectDetect;
    std::wstring expectScript;
  };
  const std::vector<Case> cases = {
      {true, L"http://wpad/proxy.pac", true, true, L""},  // both set: only detection
      {true, L"", true, true, L""},
      {false, L"http://wpad/proxy.pac", true, false, L"http://wpad/proxy.pac"},
      {false, L"", false, false, L""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.expectScript + (test.autoDetect ? L" detect" : L""));
    FakeProxySources fake;
    fake.user = UserProxySettings{test.autoDetect, test.script, L"", L""};
    fake.lookupAnswer = L"auto:3128";
    std::wstring found;
    EXPECT_EQ(DiscoverProxy(found, fake), test.expectLookup);
    if (!test.expectLookup) {
      EXPECT_TRUE(fake.lookups.empty());
      continue;
    }
    EXPECT_EQ(found, L"auto:3128");
    ASSERT_EQ(fake.lookups.size(), 1u);
    EXPECT_EQ(fake.lookups[0].first, L"http://updates.example:8080/");
    EXPECT_EQ(fake.lookups[0].second.autoDetect, test.expectDetect);
    EXPECT_EQ(fake.lookups[0].second.configUrl, test.expectScript);
  }
}

TEST_F(ProxyDiscoveryTest, EachSourceFallsThroughToTheNext) {
  // Detection finds nothing: the machine-wide setting is next.
  sources.user = UserProxySettings{true, L"http://wpad/proxy.pac", L"", L""};
  sources.defaultProxy = L"machine:3128";
  ASSERT_TRUE(DiscoverProxy(out, sources));
  EXPECT_EQ(out, L"machine:3128");
  EXPECT_EQ(sources.calls, (std::vector<std::string>{"user", "lookup", "default"}));

  // The user's settings cannot be read and there is no machine-wide proxy: the stored setting.
  FakeProxySources fallback;
  fallback.registry = Setting(24, 3, "stored:8080");
  ASSERT_TRUE(DiscoverProxy(out, fallback));
  EXPECT_EQ(out, L"stored:8080");
  EXPECT_EQ(fallback.calls, (std::vector<std::string>{"user", "default", "registry"}));
}

TEST_F(ProxyDiscoveryTest, NoSourceLeavesTheCallersTextAlone) {
  sources.user = UserProxySettings{};
  sources.registry = Setting(24, 1, "ignored:1");
  EXPECT_FALSE(DiscoverProxy(out, sources));
  EXPECT_EQ(out, L"untouched");
}

TEST_F(ProxyDiscoveryTest, StoredSettingIsReadInTheViewOfTheProcess) {
  for (bool wow64 : {false, true}) {
    FakeProxySources fake;
    fake.wow64 = wow64;
    fake.registry = Setting(wow64 ? 40 : 24, 2, "p:1");
    wchar_t buffer[1024];
    ASSERT_TRUE(ReadWinHttpSettingsProxy(fake, buffer));
    EXPECT_EQ(std::wstring(buffer), L"p:1");
    EXPECT_EQ(fake.registryViews, std::vector<bool>{wow64});
  }
}

TEST(WinHttpSettingsTest, OnlyAWellFormedValueYieldsItsProxy) {
  const std::string long1023(1023, 'x');
  struct Case {
    const char* name;
    RegistryValue value;
    unsigned int mark;
    bool accepted;
  };
  RegistryValue notBinary = Setting(24, 2, "p:1");
  notBinary.isBinary = false;
  RegistryValue runsPastEnd = Setting(24, 2, "proxy:8080", 0);
  PutWord(runsPastEnd.bytes, 12, 11);
  RegistryValue exactEnd = Setting(24, 2, "proxy:8080", 0);
  RegistryValue tooShort = Setting(24, 2, "abc", 0);  // 19 bytes
  RegistryValue shortest = Setting(24, 2, "abcd", 0);  // 20 bytes
  RegistryValue length1024 = Setting(24, 2, long1023 + "x");

  const std::vector<Case> cases = {
      {"native mark in a native process", Setting(24, 2, "p:1"), 24, true},
      {"WOW64 mark in a WOW64 process", Setting(40, 2, "p:1"), 40, true},
      {"native mark in a WOW64 process", Setting(24, 2, "p:1"), 40, false},
      {"WOW64 mark in a native process", Setting(40, 2, "p:1"), 24, false},
      {"second word not 0", Setting(24, 2, "p:1", 4, 1), 24, false},
      {"flags without the proxy bit", Setting(24, 1, "p:1"), 24, false},
      {"flags with more bits", Setting(24, 0xB, "p:1"), 24, true},
      {"not REG_BINARY", notBinary, 24, false},
      {"text of 1023 bytes", Setting(24, 2, long1023), 24, true},
      {"text of 1024 bytes", length1024, 24, false},
      {"declared length past the end", runsPastEnd, 24, false},
      {"text ends with the value", exactEnd, 24, true},
      {"value of 19 bytes", tooShort, 24, false},
      {"value of 20 bytes", shortest, 24, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    wchar_t buffer[1024];
    ASSERT_EQ(ParseWinHttpSettings(test.value, test.mark, buffer), test.accepted);
    if (!test.accepted) continue;
    const std::uint32_t length = test.value.bytes[12] | test.value.bytes[13] << 8;
    EXPECT_EQ(std::wstring(buffer).size(), length);
    EXPECT_EQ(std::wstring(buffer),
              std::wstring(test.value.bytes.begin() + 16, test.value.bytes.begin() + 16 + length));
  }
}

TEST(WinHttpSettingsTest, BytesWidenOneToOneWithoutACodePage) {
  wchar_t buffer[1024];
  ASSERT_TRUE(ParseWinHttpSettings(Setting(24, 2, "pr\xE9x\xFF:1"), 24, buffer));
  EXPECT_EQ(std::wstring(buffer), std::wstring(L"pr\u00e9x\u00ff:1"));
}

}  // namespace
