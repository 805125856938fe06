/*
 * Seals small secrets with AES-256-GCM under a per-user key kept in a file in the user's
 * configuration folder. ProtectText and UnprotectText both load the key through LoadUserKey. It
 * finds the folder from XDG_CONFIG_HOME or the home folder and reads the key file; only for
 * ProtectText, and only when the file is missing, does it make the folders and a new key. Key
 * bytes live in UserKey objects that wipe themselves, and a failed decryption wipes its partial
 * output.
 */
#include "platform/os/DataProtection.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/os/Base64.h"

namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
constexpr char kKeyFileName[] = "protection.key";

// Wiped when it goes, so that the key does not linger in freed memory.
struct UserKey {
  std::array<unsigned char, kKeySize> bytes{};
  ~UserKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  // A HOME that is unset, empty or relative falls back to the password entry of the real user ID;
  // when neither gives an absolute path, no folder is found and no key can be used.
  if (home && home[0] == '/') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::array<char, 4096> buffer{};
  if (getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return found->pw_dir;
  return {};
}

// The XDG base-directory rule: a relative XDG_CONFIG_HOME is invalid and ignored.
std::filesystem::path KeyFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::filesystem::path(config) / "koru-7";
  std::filesystem::path home = HomeFolder();
  if (home.empty()) return {};
  return home / ".config" / "koru-7";
}

bool MakeFolders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    // Each prefix of the path is made in turn, with EEXIST accepted for the ones already there,
    // which keep their own mode.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  // EEXIST also covers a plain file of that name, so the last check insists on a folder.
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class KeyRead { Ok, Missing, Unusable };

// Only a file of exactly the key's size counts; anything else is not silently replaced, since that
// would make every text protected with the old key unreadable.
KeyRead ReadKeyFile(const std::filesystem::path& file, UserKey& key) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // Only a missing file lets a new key be made; a file that exists but cannot be opened, for
  // example one without read permission, is Unusable.
  if (fd < 0) return errno == ENOENT ? KeyRead::Missing : KeyRead::Unusable;
  // One byte larger than the key so that a longer file is noticed: 33 bytes read make got 33, not
  // 32, and the file is Unusable.
  std::array<unsigned char, kKeySize + 1> buffer{};
  std::size_t got = 0;
  while (got < buffer.size()) {
    ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bool ok = got == kKeySize;
  if (ok) std::copy_n(buffer.begin(), kKeySize, key.bytes.begin());
  // The stack copy is wiped whatever the outcome.
  OPENSSL_cleanse(buffer.data(), buffer.size());
  return ok ? KeyRead::Ok : KeyRead::Unusable;
}

// The key is written completely under a private name (O_EXCL) and then published with link(), which
// fails when the name exists. So a reader never sees a partial key, and of several processes making
// the key at once exactly one wins; the others read the winner's.
bool CreateKeyFile(const std::filesystem::path& folder, const std::filesystem::path& file, UserKey& key) {
  UserKey fresh;
  if (RAND_bytes(fresh.bytes.data(), static_cast<int>(fresh.bytes.size())) != 1) return false;
  std::array<unsigned char, 8> nameBytes{};
  if (RAND_bytes(nameBytes.data(), static_cast<int>(nameBytes.size())) != 1) return false;
  std::string name = ".protection.key.";
  for (unsigned char b : nameBytes) name += "0123456789abcdef"[b & 0x0F];
  std::filesystem::path temporary = folder / name;

  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  bool written = ::write(fd, fresh.bytes.data(), fresh.bytes.size()) == static_cast<ssize_t>(kKeySize) &&
                 ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  bool ok = false;
  if (written) {
    if (::link(temporary.c_str(), file.c_str()) == 0) {
      key.bytes = fresh.bytes;
      ok = true;
    } else if (errno == EEXIST) {
      ok = ReadKeyFile(file, key) == KeyRead::Ok;
    }
  }
  ::unlink(temporary.c_str());
  return ok;
}

bool LoadUserKey(bool create, UserKey& key) {
  std::filesystem::path folder = KeyFolder();
  if (folder.empty()) return false;
  std::filesystem::path file = folder / kKeyFileName;
  KeyRead read = ReadKeyFile(file, key);
  // Ok and Unusable both end here; only Missing goes on, and only when create is set.
  if (read != KeyRead::Missing) return read == KeyRead::Ok;
  if (!create) return false;
  return MakeFolders(folder) && CreateKeyFile(folder, file, key);
}

// The prefix is bound into the tag as associated data, so the sealed bytes open only with that
// exact prefix.
const unsigned char* Aad() { return reinterpret_cast<const unsigned char*>(kProtectedTextPrefix.data()); }
int AadSize() { return static_cast<int>(kProtectedTextPrefix.size()); }

}  // namespace

// substr stops at the end of the text, so a text shorter than the prefix compares unequal.
bool IsProtectedText(std::string_view text) { return text.substr(0, kProtectedTextPrefix.size()) == kProtectedTextPrefix; }

std::optional<std::string> ProtectText(const std::string& plainUtf8) {
  UserKey key;
  if (!LoadUserKey(true, key)) return std::nullopt;
  // The layout is nonce, ciphertext, tag, and GCM's ciphertext is as long as the plaintext: 5
  // bytes of text need 33 bytes, which become 44 base64 characters, 48 with the prefix.
  std::string sealed(kNonceSize + plainUtf8.size() + kTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  if (RAND_bytes(out, static_cast<int>(kNonceSize)) != 1) return std::nullopt;

  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  // The nonce length is set before the key and nonce are given, and associated data goes in
  // through an update with no output buffer; in GCM the final step writes no bytes.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), out) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &n, Aad(), AadSize()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out + kNonceSize, &n, reinterpret_cast<const unsigned char*>(plainUtf8.data()),
                        static_cast<int>(plainUtf8.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out + kNonceSize + n, &n) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                          out + kNonceSize + plainUtf8.size()) != 1)
    return std::nullopt;
  return std::string(kProtectedTextPrefix) + EncodeBase64(sealed);
}

std::optional<std::string> UnprotectText(std::string_view text) {
  if (!IsProtectedText(text)) return std::nullopt;
  std::optional<std::string> sealed = DecodeBase64(text.substr(kProtectedTextPrefix.size()));
  // 28 bytes is the smallest sealed value, the one for an empty text; anything shorter cannot hold
  // a nonce and a tag.
  if (!sealed || sealed->size() < kNonceSize + kTagSize) return std::nullopt;
  UserKey key;
  // create is false, so a missing key fails here instead of making a new key.
  if (!LoadUserKey(false, key)) return std::nullopt;

  const auto* in = reinterpret_cast<const unsigned char*>(sealed->data());
  const std::size_t cipherSize = sealed->size() - kNonceSize - kTagSize;
  std::string plain(cipherSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  std::array<unsigned char, kTagSize> tag{};
  // The tag is copied out because setting it takes a non-const pointer.
  std::copy_n(in + kNonceSize + cipherSize, kTagSize, tag.begin());

  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), in) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &n, Aad(), AadSize()) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out, &n, in + kNonceSize, static_cast<int>(cipherSize)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out + n, &n) != 1) {
    // EVP_DecryptFinal_ex fails when the tag does not match, and the bytes already written to
    // plain are wiped before returning.
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}
