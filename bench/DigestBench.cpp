// koru-bench-digest: the card checks of a verify pass alone, without server, window or thread hand-over,
// to tell how much of a verify pass is the digest itself. For the profile in bench/README.md.
//
//   koru-bench-digest --card DIR --list FILES [--mode product|lean]
//
// FILES holds card paths with '/' separators, one a line. For each: the length query and FileDigest, as
// the update run makes them (mode product, the program's own code), or the same work done with one
// reused read buffer, one MD5 method fetched once and plain read(2) (mode lean: a sketch of what a
// leaner FileDigest would cost, not the program's code). Prints the number of files digested and an
// XOR of their digests, so that the work cannot be skipped.
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "update/FileDigest.h"

namespace {

// One MD5 method and one context for the whole run, one buffer that is never cleared.
class LeanDigest {
 public:
  LeanDigest() : m_md(EVP_MD_fetch(nullptr, "MD5", nullptr)), m_context(EVP_MD_CTX_new()), m_buffer(new unsigned char[kChunk]) {}
  ~LeanDigest() {
    EVP_MD_CTX_free(m_context);
    EVP_MD_free(m_md);
  }

  std::optional<Md5Digest> Of(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    bool ok = EVP_DigestInit_ex(m_context, m_md, nullptr) == 1;
    for (;;) {
      const ssize_t got = ::read(fd, m_buffer.get(), kChunk);
      if (got < 0) ok = false;
      if (got <= 0) break;
      if (EVP_DigestUpdate(m_context, m_buffer.get(), static_cast<size_t>(got)) != 1) ok = false;
    }
    ::close(fd);
    Md5Digest digest{};
    unsigned int length = 0;
    if (!ok || EVP_DigestFinal_ex(m_context, digest.data(), &length) != 1) return std::nullopt;
    return digest;
  }

 private:
  static constexpr size_t kChunk = 64 * 1024;
  EVP_MD* m_md;
  EVP_MD_CTX* m_context;
  std::unique_ptr<unsigned char[]> m_buffer;
};

}  // namespace

int main(int argc, char** argv) {
  std::string card, list, mode = "product";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--card") card = argv[i + 1];
    else if (arg == "--list") list = argv[i + 1];
    else if (arg == "--mode") mode = argv[i + 1];
  }
  if (card.empty() || list.empty() || (mode != "product" && mode != "lean")) {
    std::fprintf(stderr, "usage: koru-bench-digest --card DIR --list FILES [--mode product|lean]\n");
    return 2;
  }
  std::vector<std::string> paths;
  {
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) paths.push_back(line);
  }
  if (::chdir(card.c_str()) != 0) return 2;

  LeanDigest lean;
  Md5Digest sum{};
  size_t digested = 0;
  for (const std::string& path : paths) {
    std::error_code ec;
    (void)std::filesystem::file_size(path, ec);  // the run asks for the length first
    if (ec) continue;
    const auto digest = mode == "product" ? FileDigest(path) : lean.Of(path.c_str());
    if (!digest) continue;
    ++digested;
    for (size_t i = 0; i < sum.size(); ++i) sum[i] ^= (*digest)[i];
  }
  std::printf("%zu files, xor %s\n", digested, DigestHex(sum).c_str());
  return digested == paths.size() ? 0 : 1;
}
