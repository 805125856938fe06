#pragma once
// Builders for the server's wire bytes, written out by hand so that a test never derives its input
// from the code under test.
#include <cstdint>
#include <span>
#include <string>

namespace koru::test {

struct WireFields {
  // Written as given, then a NUL, then filler up to 248 bytes; a path of 248 bytes or more is cut to
  // 248 and so has no NUL.
  std::string path;
  std::uint32_t size = 0;      // written big-endian
  std::uint8_t stampByte = 0;  // stamp byte i is stampByte + i
  std::uint8_t catalogueCheck = 0;
  std::uint8_t digestByte = 0;  // digest byte i is digestByte + i
};

inline std::string WireRecord(const WireFields& f) {
  std::string bytes = f.path;
  bytes.push_back('\0');
  // Bytes after the NUL carry no meaning; fill them with something that is not NUL to prove it.
  while (bytes.size() < 248) bytes.push_back('#');
  bytes.resize(248);
  bytes.push_back(static_cast<char>(f.size >> 24));
  bytes.push_back(static_cast<char>(f.size >> 16));
  bytes.push_back(static_cast<char>(f.size >> 8));
  bytes.push_back(static_cast<char>(f.size));
  for (int i = 0; i < 15; ++i) bytes.push_back(static_cast<char>(f.stampByte + i));
  bytes.push_back(static_cast<char>(f.catalogueCheck));
  for (int i = 0; i < 16; ++i) bytes.push_back(static_cast<char>(f.digestByte + i));
  return bytes;
}

// An 'L' reply header announcing `count` records; the records are appended by the caller.
inline std::string ListHeader(std::uint16_t count) {
  return std::string{'L', '\x01', static_cast<char>(count >> 8), static_cast<char>(count & 0xFF)};
}

inline std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace koru::test
