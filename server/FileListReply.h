#pragma once
// The wire form of an "L" reply: 'L', one byte (0), the record count as 16 bits big-endian, then one
// 284-byte record per file: path NUL-padded to 248 bytes, size as 32 bits big-endian, a 15-byte stamp,
// the catalogue-check byte and the 16-byte MD5 digest. Tests build lists for declared replies with it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace koru::server {

inline constexpr std::size_t kWireRecordSize = 284;
inline constexpr std::size_t kWirePathSize = 248;
inline constexpr std::size_t kWireStampSize = 15;

struct FileListRecord {
  std::string path;  // at most 248 bytes; a path of exactly 248 bytes goes out without a NUL
  std::uint32_t size = 0;
  std::string stamp;  // at most 15 bytes
  std::uint8_t catalogueCheck = 0;
  std::array<std::uint8_t, 16> md5{};
};

// Throws std::invalid_argument for more than 65535 records or an oversized path or stamp.
std::string EncodeFileList(const std::vector<FileListRecord>& records);
std::string EncodeFileRecord(const FileListRecord& record);

// MD5 of the bytes (OpenSSL).
std::array<std::uint8_t, 16> Md5Of(const std::string& bytes);

}  // namespace koru::server
