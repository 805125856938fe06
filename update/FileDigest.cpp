#include "update/FileDigest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "update/CardPath.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

constexpr std::size_t kChunkSize = 64 * 1024;

// A verify pass digests every file of the card, thousands of them small: the MD5 method is looked up
// once for the process, and each thread reads through one buffer of its own, straight from the file.
const EVP_MD* Md5Method() {
  static const EVP_MD* const method = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return fetched ? fetched : EVP_md5();
  }();
  return method;
}

}  // namespace

std::optional<Md5Digest> FileDigest(std::string_view cardPath) { return FileDigestAt(CardPathToFs(cardPath)); }

std::optional<Md5Digest> FileDigestAt(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::setvbuf(file.get(), nullptr, _IONBF, 0);

  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), Md5Method(), nullptr) != 1) return std::nullopt;

  thread_local std::vector<unsigned char> chunk(kChunkSize);
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
    if (got > 0 && EVP_DigestUpdate(context.get(), chunk.data(), got) != 1) return std::nullopt;
    if (got < chunk.size()) break;
  }
  // A folder opens fine on POSIX and fails on its first read; any read error means the bytes digested
  // are not the file's content.
  if (std::ferror(file.get())) return std::nullopt;

  Md5Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size())
    return std::nullopt;
  return digest;
}

std::string DigestHex(const Md5Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (std::uint8_t byte : digest) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}
