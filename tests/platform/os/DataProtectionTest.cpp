#include "platform/os/DataProtection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <latch>
#include <thread>

#include "platform/os/Base64.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using koru::test::ScopedEnv;
using koru::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Every test keeps its key in a folder of its own, never in the real user's configuration.
class DataProtectionTest : public ::testing::Test {
 protected:
  TempDir config;
  ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
  fs::path KeyFile() const { return config / "koru-7/protection.key"; }
};

unsigned Mode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

}  // namespace

TEST_F(DataProtectionTest, RoundTripsAsOneLineOfAscii) {
  const std::string texts[] = {
      "",
      "pw",
      "p\xC3\xA4ss w\xC3\xB6rd \xE3\x83\x91\xE3\x82\xB9",
      std::string("with\r\nline ends\0and NUL", 24),
      std::string(1000, 'x'),
  };
  for (const auto& plain : texts) {
    std::optional<std::string> sealed = ProtectText(plain);
    ASSERT_TRUE(sealed) << plain;
    EXPECT_TRUE(sealed->starts_with("kp1:")) << *sealed;
    EXPECT_TRUE(IsProtectedText(*sealed));
    for (char c : *sealed) EXPECT_TRUE(c > ' ' && c < 0x7F) << "byte " << int(c) << " in " << *sealed;
    if (plain.size() >= 2) {
      EXPECT_EQ(sealed->find(plain), std::string::npos);
    }
    EXPECT_EQ(UnprotectText(*sealed), plain);
    // A fresh nonce each time: equal passwords do not give equal lines.
    EXPECT_NE(ProtectText(plain), sealed);
  }
}

TEST_F(DataProtectionTest, KeyIsPrivateMadeOnceAndKept) {
  ASSERT_FALSE(fs::exists(KeyFile()));
  std::optional<std::string> first = ProtectText("secret");
  ASSERT_TRUE(first);
  ASSERT_TRUE(fs::exists(KeyFile()));
  EXPECT_EQ(fs::file_size(KeyFile()), 32u);
  EXPECT_EQ(Mode(KeyFile()), 0600u);
  EXPECT_EQ(Mode(config / "koru-7"), 0700u);
  const std::string key = config.Read("koru-7/protection.key");
  ASSERT_TRUE(ProtectText("again"));
  EXPECT_EQ(config.Read("koru-7/protection.key"), key);
  EXPECT_EQ(UnprotectText(*first), "secret");
  // No half-made key file stays behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(config / "koru-7"), fs::directory_iterator()), 1);
}

TEST_F(DataProtectionTest, KeyFolderFollowsTheConfigurationFolderRules) {
  TempDir home;
  ScopedEnv homeVariable("HOME", home.path().c_str());
  struct Case {
    const char* xdg;
    bool inXdg;
  };
  // An unset, empty or relative XDG_CONFIG_HOME means ~/.config.
  const Case cases[] = {{nullptr, false}, {"", false}, {"relative/config", false}, {config.path().c_str(), true}};
  for (const auto& c : cases) {
    ScopedEnv xdgValue("XDG_CONFIG_HOME", c.xdg);
    fs::remove_all(home / ".config");
    fs::remove_all(config / "koru-7");
    ASSERT_TRUE(ProtectText("x")) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(fs::exists(home / ".config/koru-7/protection.key"), !c.inXdg) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(fs::exists(KeyFile()), c.inXdg) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST_F(DataProtectionTest, RefusesAlteredAndMalformedTexts) {
  std::optional<std::string> sealed = ProtectText("secret");
  ASSERT_TRUE(sealed);
  const std::string body = *DecodeBase64(sealed->substr(4));
  ASSERT_EQ(body.size(), 12u + 6u + 16u);
  auto alter = [&](size_t at) {
    std::string b = body;
    b[at] = static_cast<char>(b[at] ^ 0x80);
    return "kp1:" + EncodeBase64(b);
  };
  const std::string bad[] = {
      alter(0),                                      // nonce
      alter(12),                                     // ciphertext
      alter(body.size() - 1),                        // tag
      "kp1:" + EncodeBase64(body.substr(0, body.size() - 1)),  // cut short
      "kp1:" + EncodeBase64(body + "x"),             // extended
      "kp1:" + EncodeBase64(body.substr(0, 27)),     // shorter than nonce and tag
      "kp2:" + sealed->substr(4),                    // another prefix
      sealed->substr(4),                             // no prefix
      *sealed + " ",
      *sealed + "\n",
      sealed->substr(0, sealed->size() - 1),         // base64 of a wrong length
      "kp1:",
      "kp1:!!!!",
      "secret",
      "",
  };
  for (const auto& text : bad) EXPECT_FALSE(UnprotectText(text)) << text;
  EXPECT_EQ(UnprotectText(*sealed), "secret");
}

TEST_F(DataProtectionTest, AnotherUsersOrALostKeyCannotUnprotect) {
  std::optional<std::string> sealed = ProtectText("secret");
  ASSERT_TRUE(sealed);
  {
    TempDir otherConfig;
    ScopedEnv other("XDG_CONFIG_HOME", otherConfig.path().c_str());
    ASSERT_TRUE(ProtectText("other user's"));
    EXPECT_FALSE(UnprotectText(*sealed));
  }
  {
    TempDir emptyConfig;
    ScopedEnv empty("XDG_CONFIG_HOME", emptyConfig.path().c_str());
    EXPECT_FALSE(UnprotectText(*sealed));
    EXPECT_FALSE(fs::exists(emptyConfig / "koru-7")) << "unprotecting must not make a key";
  }
  EXPECT_EQ(UnprotectText(*sealed), "secret");
  fs::remove(KeyFile());
  EXPECT_FALSE(UnprotectText(*sealed));
}

TEST_F(DataProtectionTest, UnusableKeyFileIsNeitherUsedNorReplaced) {
  config.Write("koru-7/protection.key", std::string(31, 'k'));
  EXPECT_FALSE(ProtectText("secret"));
  EXPECT_EQ(config.Read("koru-7/protection.key"), std::string(31, 'k'));
  EXPECT_FALSE(UnprotectText("kp1:" + EncodeBase64(std::string(40, 'a'))));

  // The configuration folder cannot be made: a file is in its way.
  TempDir other;
  other.Write("blocked", "");
  ScopedEnv blocked("XDG_CONFIG_HOME", (other / "blocked").c_str());
  EXPECT_FALSE(ProtectText("secret"));
}

TEST_F(DataProtectionTest, ConcurrentFirstUsesAgreeOnOneKey) {
  constexpr int kThreads = 8;
  for (int round = 0; round < 20; ++round) {
    fs::remove_all(config / "koru-7");
    std::vector<std::optional<std::string>> sealed(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
      threads.emplace_back([&, i] {
        start.arrive_and_wait();
        sealed[i] = ProtectText("text " + std::to_string(i));
      });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
      ASSERT_TRUE(sealed[i]) << "round " << round << " thread " << i;
      EXPECT_EQ(UnprotectText(*sealed[i]), "text " + std::to_string(i)) << "round " << round;
    }
  }
}

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
      {std::string("\0\xFF\xFE", 3), "AP/+"},
  };
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(EncodeBase64(plain), encoded);
    EXPECT_EQ(DecodeBase64(encoded), plain) << encoded;
  }
}

TEST(Base64, DecodesOnlyTheCanonicalForm) {
  const char* bad[] = {"Zg=", "Zg", "Z===", "====", "Zm9v\n", " Zm9v", "Zm9v ", "Zm=v", "Zg==Zg==", "Zm9v====",
                       "Zm9-", "Zm9_", "Zm\r\n9v"};
  for (const char* text : bad) EXPECT_FALSE(DecodeBase64(text)) << text;
}
