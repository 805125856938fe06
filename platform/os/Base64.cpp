/*
 * Wraps OpenSSL's block encoder and decoder and adds the strict checks that the header promises
 * and the decoder itself does not make.
 */
#include "platform/os/Base64.h"

#include <openssl/evp.h>

#include <limits>

namespace {

bool IsAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  if (bytes.empty()) return {};
  // Holds four characters for each started group of three bytes, plus the NUL that EVP_EncodeBlock
  // writes: 5 bytes get 9 places, and n comes back as 8.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  // The length is passed to OpenSSL as an int, so longer texts are refused.
  if (text.size() % 4 != 0 || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return std::nullopt;
  if (text.empty()) return std::string();
  std::size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  for (std::size_t i = 0; i < text.size() - padding; ++i)
    if (!IsAlphabet(text[i])) return std::nullopt;
  // EVP_DecodeBlock counts the padding as decoded zero bytes.
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0 || static_cast<std::size_t>(n) != out.size()) return std::nullopt;
  // A text of 8 characters ending in one '=' decodes to 6 bytes; the last of them is padding,
  // which leaves 5.
  out.resize(out.size() - padding);
  return out;
}
