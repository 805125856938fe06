/*
 * Builds the byte form of an "L" reply. EncodeFileList writes a 4-byte header and then appends one
 * fixed-size record per entry, each built by EncodeFileRecord. Md5Of computes the 16-byte digest
 * that goes into a record's md5 field.
 */
#include "server/FileListReply.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace koru::server {

std::string EncodeFileRecord(const FileListRecord& record) {
  if (record.path.size() > kWirePathSize) throw std::invalid_argument("path longer than 248 bytes");
  if (record.stamp.size() > kWireStampSize) throw std::invalid_argument("stamp longer than 15 bytes");

  // The record starts as all zero bytes, so a shorter path or stamp ends up NUL-padded up to its
  // next field without any further work.
  std::string wire(kWireRecordSize, '\0');
  wire.replace(0, record.path.size(), record.path);
  // The size is written big-endian at bytes 248 to 251; for example, 0x01020304 is written as 01
  // 02 03 04.
  wire[248] = static_cast<char>(record.size >> 24);
  wire[249] = static_cast<char>(record.size >> 16);
  wire[250] = static_cast<char>(record.size >> 8);
  wire[251] = static_cast<char>(record.size);
  // The stamp fills bytes 252 to 266, the check byte sits at 267, and the digest takes 268 to 283,
  // which is the last byte of the 284.
  wire.replace(252, record.stamp.size(), record.stamp);
  wire[267] = static_cast<char>(record.catalogueCheck);
  for (std::size_t i = 0; i < record.md5.size(); ++i) wire[268 + i] = static_cast<char>(record.md5[i]);
  return wire;
}

std::string EncodeFileList(const std::vector<FileListRecord>& records) {
  if (records.size() > 65535) throw std::invalid_argument("more than 65535 records");
  // The count bytes are the high and then the low byte of the record count; for example, 300
  // records give 0x01 0x2C.
  std::string wire = {'L', '\0', static_cast<char>(records.size() >> 8), static_cast<char>(records.size())};
  wire.reserve(4 + records.size() * kWireRecordSize);
  for (const auto& record : records) wire += EncodeFileRecord(record);
  return wire;
}

std::array<std::uint8_t, 16> Md5Of(const std::string& bytes) {
  std::array<std::uint8_t, 16> digest{};
  unsigned int length = 0;
  // The length must also come back as 16, so a digest of any other size is refused just like a
  // failed call.
  if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) ||
      length != digest.size())
    throw std::runtime_error("MD5 failed");
  return digest;
}

}  // namespace koru::server
