/*
 * Generates a fresh Ed25519 key with OpenSSL for a single test, writes its private half as an
 * unencrypted PEM file at the given path, and returns that path together with the raw public key
 * as lowercase hex and the key itself. The key is held in a shared_ptr that frees it with
 * EVP_PKEY_free. Any OpenSSL failure throws std::runtime_error.
 */
#pragma once
// A fresh Ed25519 key pair for a test, its private half as a PEM file.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace koru::test {

struct Ed25519TestKey {
  std::filesystem::path pemPath;
  std::string publicKeyHex;
  std::shared_ptr<EVP_PKEY> key;
};

// Two digits per byte, high nibble first: 0x3C gives "3c", so a 32-byte key gives 64 characters.
inline std::string ToHex(const unsigned char* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

inline void WritePrivateKeyPem(EVP_PKEY* key, const std::filesystem::path& pemPath) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(pemPath.c_str(), "w"), BIO_free);
  // No cipher and no passphrase, so the PEM can be read without a password.
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
    throw std::runtime_error("cannot write " + pemPath.string());
}

inline Ed25519TestKey MakeEd25519TestKey(const std::filesystem::path& pemPath) {
  std::shared_ptr<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
  if (!key) throw std::runtime_error("Ed25519 key generation failed");
  WritePrivateKeyPem(key.get(), pemPath);
  std::array<unsigned char, 32> raw{};
  // Passed in as the buffer size and set by OpenSSL to the bytes written, which are 32 for
  // Ed25519.
  size_t length = raw.size();
  if (EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1)
    throw std::runtime_error("no raw public key");
  return {pemPath, ToHex(raw.data(), length), key};
}

}  // namespace koru::test
