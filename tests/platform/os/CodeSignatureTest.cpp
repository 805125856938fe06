#include "platform/os/CodeSignature.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <filesystem>
#include <functional>

#include "BuildConfig.h"
#include "tests/support/Ed25519TestKey.h"
#include "tests/support/TempDir.h"

using koru::test::Ed25519TestKey;
using koru::test::MakeEd25519TestKey;
using koru::test::TempDir;
namespace fs = std::filesystem;

namespace {

std::string LittleEndian64(uint64_t value) {
  std::string out;
  for (int i = 0; i < 8; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// A trailer made from the format as CodeSignature.h documents it, with no help from the code under
// test, so that the documentation and the code are held to each other.
std::string IndependentTrailer(const std::string& payload, EVP_PKEY* key) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  EXPECT_EQ(EVP_Digest(payload.data(), payload.size(), digest, &digestLength, EVP_sha512(), nullptr), 1);
  std::string message = "KORU-7 code signature v1" + LittleEndian64(payload.size()) +
                        std::string(reinterpret_cast<char*>(digest), digestLength);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char signature[64];
  size_t signatureLength = sizeof signature;
  EXPECT_EQ(EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key), 1);
  EXPECT_EQ(EVP_DigestSign(ctx.get(), signature, &signatureLength,
                           reinterpret_cast<const unsigned char*>(message.data()), message.size()),
            1);
  return std::string(reinterpret_cast<char*>(signature), signatureLength) + LittleEndian64(payload.size()) +
         "KORUSIG1";
}

// Stands in for an executable: binary bytes, NULs and all.
std::string SamplePayload() {
  std::string payload = "\x7F" "ELF";
  for (int i = 0; i < 3000; ++i) payload += static_cast<char>((i * 7 + 3) % 256);
  return payload;
}

class CodeSignatureTest : public ::testing::Test {
 protected:
  TempDir dir;
  Ed25519TestKey key = MakeEd25519TestKey(dir / "maker.pem");
  Ed25519TestKey otherKey = MakeEd25519TestKey(dir / "other.pem");
  const std::string payload = SamplePayload();
  const fs::path file = dir / "new_koru-7";
};

}  // namespace

TEST_F(CodeSignatureTest, SignedFileVerifiesAndKeepsItsPayloadAndMode) {
  dir.Write("new_koru-7", payload);
  fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_FALSE(VerifyCodeSignature(file, key.publicKeyHex));

  ASSERT_TRUE(SignFile(file, key.pemPath));
  const std::string signedBytes = dir.Read("new_koru-7");
  ASSERT_EQ(signedBytes.size(), payload.size() + kCodeSignatureTrailerSize);
  EXPECT_EQ(signedBytes.substr(0, payload.size()), payload);
  EXPECT_EQ(signedBytes.substr(signedBytes.size() - 8), "KORUSIG1");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

  EXPECT_TRUE(VerifyCodeSignature(file, key.publicKeyHex));
  std::string upper = key.publicKeyHex;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(VerifyCodeSignature(file, upper));
  EXPECT_EQ(PublicKeyHexOfPrivateKey(key.pemPath), key.publicKeyHex);
}

TEST_F(CodeSignatureTest, TrailerFollowsTheDocumentedFormat) {
  dir.Write("new_koru-7", payload + IndependentTrailer(payload, key.key.get()));
  EXPECT_TRUE(VerifyCodeSignature(file, key.publicKeyHex));

  dir.Write("copy", payload);
  ASSERT_TRUE(SignFile(dir / "copy", key.pemPath));
  // Ed25519 signatures are deterministic, so both signers must have made the very same bytes.
  EXPECT_EQ(dir.Read("copy"), dir.Read("new_koru-7"));
}

TEST_F(CodeSignatureTest, RejectsAlteredTruncatedAndExtendedFiles) {
  dir.Write("new_koru-7", payload);
  ASSERT_TRUE(SignFile(file, key.pemPath));
  const std::string good = dir.Read("new_koru-7");
  const size_t trailer = payload.size();
  auto flip = [&](size_t at) {
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ 0x01);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"first payload byte changed", flip(0)},
      {"last payload byte changed", flip(trailer - 1)},
      {"signature byte changed", flip(trailer + 10)},
      {"length field changed", flip(trailer + 64)},
      {"magic changed", flip(good.size() - 1)},
      {"last byte cut off", good.substr(0, good.size() - 1)},
      {"first byte cut off", good.substr(1)},
      {"payload byte removed", good.substr(0, 100) + good.substr(101)},
      {"byte appended", good + "\n"},
      {"bytes inserted before the trailer", good.substr(0, trailer) + "junk" + good.substr(trailer)},
      {"byte prepended", "#" + good},
      {"trailer only", good.substr(trailer)},
      {"unsigned", payload},
      {"empty", ""},
      {"magic without trailer", std::string(40, 'x') + "KORUSIG1"},
      {"zero length trailer", std::string(72, '\0') + "KORUSIG1"},
  };
  for (const auto& c : cases) {
    dir.Write("case", c.bytes);
    EXPECT_FALSE(VerifyCodeSignature(dir / "case", key.publicKeyHex)) << c.what;
  }
  EXPECT_FALSE(VerifyCodeSignature(dir / "missing", key.publicKeyHex));
}

TEST_F(CodeSignatureTest, RejectsOtherKeysAndMalformedKeys) {
  dir.Write("new_koru-7", payload);
  ASSERT_TRUE(SignFile(file, key.pemPath));
  const std::string badKeys[] = {
      otherKey.publicKeyHex,
      key.publicKeyHex.substr(1),
      key.publicKeyHex + "0",
      "g" + key.publicKeyHex.substr(1),
      "",
      std::string(64, '0'),
  };
  for (const auto& bad : badKeys) EXPECT_FALSE(VerifyCodeSignature(file, bad)) << bad;
}

TEST_F(CodeSignatureTest, RejectsASignedFileWrappedInASecondTrailer) {
  // Each trailer is a valid signature of everything before it, by the right key.
  const std::string once = payload + IndependentTrailer(payload, key.key.get());
  dir.Write("new_koru-7", once + IndependentTrailer(once, key.key.get()));
  EXPECT_FALSE(VerifyCodeSignature(file, key.publicKeyHex));

  // Signing it again leaves the payload with one trailer.
  ASSERT_TRUE(SignFile(file, key.pemPath));
  EXPECT_EQ(dir.Read("new_koru-7").size(), payload.size() + kCodeSignatureTrailerSize);
  EXPECT_TRUE(VerifyCodeSignature(file, key.publicKeyHex));
}

TEST_F(CodeSignatureTest, ResigningReplacesTheTrailer) {
  dir.Write("new_koru-7", payload);
  ASSERT_TRUE(SignFile(file, otherKey.pemPath));
  ASSERT_TRUE(SignFile(file, key.pemPath));
  const std::string bytes = dir.Read("new_koru-7");
  EXPECT_EQ(bytes.size(), payload.size() + kCodeSignatureTrailerSize);
  EXPECT_EQ(bytes.substr(0, payload.size()), payload);
  EXPECT_TRUE(VerifyCodeSignature(file, key.publicKeyHex));
  EXPECT_FALSE(VerifyCodeSignature(file, otherKey.publicKeyHex));
}

TEST_F(CodeSignatureTest, SigningRefusesUnusableKeysAndLeavesTheFile) {
  std::shared_ptr<EVP_PKEY> ecKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
  ASSERT_TRUE(ecKey);
  koru::test::WritePrivateKeyPem(ecKey.get(), dir / "ec.pem");
  dir.Write("garbage.pem", "-----BEGIN PRIVATE KEY-----\nnot a key\n-----END PRIVATE KEY-----\n");
  dir.Write("new_koru-7", payload);
  for (const char* pem : {"ec.pem", "garbage.pem", "missing.pem"}) {
    EXPECT_FALSE(SignFile(file, dir / pem)) << pem;
    EXPECT_EQ(dir.Read("new_koru-7"), payload) << pem;
    EXPECT_FALSE(PublicKeyHexOfPrivateKey(dir / pem)) << pem;
  }
  EXPECT_FALSE(SignFile(dir / "missing", key.pemPath));
  EXPECT_FALSE(dir.Exists("missing"));
  // A payload ending in the magic without a trailer could never verify once signed.
  dir.Write("odd", payload + "KORUSIG1");
  EXPECT_FALSE(SignFile(dir / "odd", key.pemPath));
  EXPECT_EQ(dir.Read("odd"), payload + "KORUSIG1");
}

TEST_F(CodeSignatureTest, BuildKeyAcceptsTheDevelopmentSignature) {
  if (!KORU_HAS_DEV_SIGNING_KEY) GTEST_SKIP() << "a release key is configured; its private half is not here";
  EXPECT_EQ(PublicKeyHexOfPrivateKey(KORU_DEV_SIGNING_KEY_PATH), std::string(KORU_SIGNING_PUBLIC_KEY_HEX));
  dir.Write("new_koru-7", payload);
  EXPECT_FALSE(VerifyCodeSignature(file));
  ASSERT_TRUE(SignFile(file, KORU_DEV_SIGNING_KEY_PATH));
  EXPECT_TRUE(VerifyCodeSignature(file));
  ASSERT_TRUE(SignFile(file, key.pemPath));
  EXPECT_FALSE(VerifyCodeSignature(file));
}
