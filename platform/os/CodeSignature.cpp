/*
 * Signs and verifies an executable with an Ed25519 trailer, streaming the payload through SHA-512
 * so the file is never held in memory whole. Signing and verifying take the same steps: find the
 * file's length, read the trailer at its end, make sure the payload does not itself end in the
 * magic, and build one message from the domain text, the payload length and the digest. They
 * differ in where the key comes from, and in whether the 64-byte signature is checked or is made
 * and written back.
 */
#include "platform/os/CodeSignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "BuildConfig.h"

namespace {

constexpr std::string_view kMagic = "KORUSIG1";
constexpr std::string_view kDomain = "KORU-7 code signature v1";
constexpr std::size_t kSignatureSize = 64;
constexpr std::size_t kKeySize = 32;
static_assert(kCodeSignatureTrailerSize == kSignatureSize + 8 + kMagic.size());

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

struct Trailer {
  std::array<unsigned char, kSignatureSize> signature{};
  uint64_t payloadLength = 0;
};

// Builds the value from the last byte down, so p[0] ends up lowest: bytes 50 00 00 00 00 00 00 00
// give 80.
uint64_t ReadLittleEndian64(const unsigned char* p) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | p[i];
  return value;
}

void WriteLittleEndian64(uint64_t value, unsigned char* p) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Leaves the stream at its end, so every later read has to seek first, as ReadAt and SignedMessage
// do.
std::optional<uint64_t> FileLength(std::ifstream& in) {
  in.seekg(0, std::ios::end);
  std::streamoff end = in.tellg();
  if (!in || end < 0) return std::nullopt;
  return static_cast<uint64_t>(end);
}

bool ReadAt(std::ifstream& in, uint64_t offset, unsigned char* out, std::size_t size) {
  // Clears the eof or fail state left by an earlier read, which would otherwise make the seek and
  // the read do nothing.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
  return static_cast<std::size_t>(in.gcount()) == size;
}

// The trailer at the end of a file of `length` bytes, when the last 80 bytes form one whose length
// field places it exactly there.
std::optional<Trailer> ReadTrailer(std::ifstream& in, uint64_t length) {
  if (length < kCodeSignatureTrailerSize) return std::nullopt;
  std::array<unsigned char, kCodeSignatureTrailerSize> raw{};
  if (!ReadAt(in, length - kCodeSignatureTrailerSize, raw.data(), raw.size())) return std::nullopt;
  if (std::string_view(reinterpret_cast<const char*>(raw.data()) + kSignatureSize + 8, kMagic.size()) !=
      kMagic)
    return std::nullopt;
  Trailer trailer;
  std::copy_n(raw.begin(), kSignatureSize, trailer.signature.begin());
  trailer.payloadLength = ReadLittleEndian64(raw.data() + kSignatureSize);
  // A length field that does not point exactly at the trailer's start refuses the file; for a
  // 1000-byte file it must read 920.
  if (trailer.payloadLength != length - kCodeSignatureTrailerSize) return std::nullopt;
  return trailer;
}

// Called with a payload length, not the file's length; a payload shorter than 8 bytes counts as
// not ending in the magic.
bool EndsInMagic(std::ifstream& in, uint64_t length) {
  if (length < kMagic.size()) return false;
  std::array<unsigned char, 8> tail{};
  return ReadAt(in, length - kMagic.size(), tail.data(), tail.size()) &&
         std::string_view(reinterpret_cast<const char*>(tail.data()), tail.size()) == kMagic;
}

// The message the signature covers, made from the first `payloadLength` bytes of the file.
std::optional<std::vector<unsigned char>> SignedMessage(std::ifstream& in, uint64_t payloadLength) {
  MdCtx ctx(EVP_MD_CTX_new());
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha512(), nullptr) != 1) return std::nullopt;
  in.clear();
  in.seekg(0);
  // Reads the payload in 64 KiB pieces and fails as soon as the file gives fewer than the bytes
  // asked for.
  std::vector<char> chunk(64 * 1024);
  uint64_t left = payloadLength;
  while (left > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(left, chunk.size()));
    in.read(chunk.data(), static_cast<std::streamsize>(want));
    if (static_cast<std::size_t>(in.gcount()) != want) return std::nullopt;
    if (EVP_DigestUpdate(ctx.get(), chunk.data(), want) != 1) return std::nullopt;
    left -= want;
  }
  std::vector<unsigned char> message(kDomain.begin(), kDomain.end());
  // Sized for the largest digest and then cut to the real one; with SHA-512 the message is 24 + 8
  // + 64 = 96 bytes.
  message.resize(kDomain.size() + 8 + EVP_MAX_MD_SIZE);
  WriteLittleEndian64(payloadLength, message.data() + kDomain.size());
  unsigned int digestLength = 0;
  if (EVP_DigestFinal_ex(ctx.get(), message.data() + kDomain.size() + 8, &digestLength) != 1)
    return std::nullopt;
  message.resize(kDomain.size() + 8 + digestLength);
  return message;
}

Pkey PublicKeyFromHex(std::string_view hex) {
  if (hex.size() != 2 * kKeySize) return nullptr;
  std::array<unsigned char, kKeySize> raw{};
  for (std::size_t i = 0; i < hex.size(); ++i) {
    char c = hex[i];
    int nibble = c >= '0' && c <= '9'   ? c - '0'
                 : c >= 'a' && c <= 'f' ? c - 'a' + 10
                 : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                        : -1;
    if (nibble < 0) return nullptr;
    // Two digits make one byte, high digit first: "0f" gives 0x00 and then 0x0f, so raw[0] becomes
    // 15.
    raw[i / 2] = static_cast<unsigned char>((raw[i / 2] << 4) | nibble);
  }
  return Pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
}

Pkey ReadPrivateKey(const std::filesystem::path& pem) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_file(pem.c_str(), "r"));
  if (!bio) return nullptr;
  Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

}  // namespace

bool VerifyCodeSignature(const std::filesystem::path& file) {
  return VerifyCodeSignature(file, KORU_SIGNING_PUBLIC_KEY_HEX);
}

bool VerifyCodeSignature(const std::filesystem::path& file, std::string_view publicKeyHex) {
  Pkey key = PublicKeyFromHex(publicKeyHex);
  if (!key) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::optional<uint64_t> length = FileLength(in);
  if (!length) return false;
  std::optional<Trailer> trailer = ReadTrailer(in, *length);
  // A payload that still ends in the magic means a trailer wrapped inside another one, and such a
  // file is refused.
  if (!trailer || EndsInMagic(in, trailer->payloadLength)) return false;
  std::optional<std::vector<unsigned char>> message = SignedMessage(in, trailer->payloadLength);
  if (!message) return false;
  MdCtx ctx(EVP_MD_CTX_new());
  // No digest is named because this is pure Ed25519, which OpenSSL accepts only as a one-shot
  // EVP_DigestVerify over the whole message.
  return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), trailer->signature.data(), trailer->signature.size(),
                          message->data(), message->size()) == 1;
}

bool SignFile(const std::filesystem::path& file, const std::filesystem::path& privateKeyPem) {
  Pkey key = ReadPrivateKey(privateKeyPem);
  if (!key) return false;

  uint64_t payloadLength = 0;
  std::array<unsigned char, kCodeSignatureTrailerSize> trailer{};
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::optional<uint64_t> length = FileLength(in);
    if (!length) return false;
    // Strip every trailer already there, so that re-signing replaces rather than stacks.
    payloadLength = *length;
    while (std::optional<Trailer> old = ReadTrailer(in, payloadLength)) payloadLength = old->payloadLength;
    // What is left ends in the magic without forming a trailer: signing it would make a file that
    // never verifies.
    if (EndsInMagic(in, payloadLength)) return false;
    std::optional<std::vector<unsigned char>> message = SignedMessage(in, payloadLength);
    if (!message) return false;
    MdCtx ctx(EVP_MD_CTX_new());
    std::size_t signatureLength = kSignatureSize;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), trailer.data(), &signatureLength, message->data(), message->size()) != 1 ||
        signatureLength != kSignatureSize)
      return false;
  }
  // The input stream has been closed by this point, before the file is truncated and appended to.
  WriteLittleEndian64(payloadLength, trailer.data() + kSignatureSize);
  std::copy(kMagic.begin(), kMagic.end(), trailer.begin() + kSignatureSize + 8);

  // In place, so that the file keeps its owner and mode (an executable stays executable).
  std::error_code ec;
  // Truncating to the payload drops every old trailer, so a failure after this step leaves the
  // payload with no trailer at all.
  std::filesystem::resize_file(file, payloadLength, ec);
  if (ec) return false;
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out.write(reinterpret_cast<const char*>(trailer.data()), static_cast<std::streamsize>(trailer.size()));
  out.close();
  // Checked after close, so a failure to flush the trailer also returns false.
  return static_cast<bool>(out);
}

std::optional<std::string> PublicKeyHexOfPrivateKey(const std::filesystem::path& privateKeyPem) {
  Pkey key = ReadPrivateKey(privateKeyPem);
  if (!key) return std::nullopt;
  std::array<unsigned char, kKeySize> raw{};
  std::size_t length = raw.size();
  if (EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1 || length != raw.size())
    return std::nullopt;
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // High digit first, the order PublicKeyFromHex reads it back in.
  for (unsigned char b : raw) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0x0F];
  }
  return hex;
}
