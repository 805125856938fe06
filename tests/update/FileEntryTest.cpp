/*
 * Exercises DecodeFileEntry, which turns one 284-byte wire record built by WireRecord into a
 * FileEntry, and the EntryPath and EntryBaseName accessors. The wire layout is a 248-byte path
 * field, a 4-byte big-endian size at offset 248, 15 stamp bytes, one check byte and 16 digest
 * bytes (248 + 4 + 15 + 1 + 16 = 284). Decoding copies the other fields byte for byte, swaps the
 * size into host order and rejects a path with no NUL inside its field.
 */
#include "update/FileEntry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/update/WireRecord.h"

namespace {

using koru::test::WireFields;
using koru::test::WireRecord;

// A failed decode is recorded, but a default FileEntry is returned so the test goes on and reports
// every field mismatch too.
FileEntry Decode(const std::string& wire) {
  std::optional<FileEntry> entry = DecodeFileEntry(reinterpret_cast<const std::uint8_t*>(wire.data()));
  EXPECT_TRUE(entry);
  return entry.value_or(FileEntry{});
}

TEST(FileEntry, DecodesEveryFieldFromTheWire) {
  const std::string wire = WireRecord({.path = "Reports\\table.css",
                                       .size = 0x12345678,
                                       .stampByte = 0x40,
                                       .catalogueCheck = 7,
                                       .digestByte = 0xA0});
  const FileEntry entry = Decode(wire);
  EXPECT_EQ(EntryPath(entry), "Reports\\table.css");
  EXPECT_EQ(entry.size, 0x12345678u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(entry.stamp[i], 0x40 + i);
  EXPECT_EQ(entry.catalogueCheck, 7);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(entry.digest[i], 0xA0 + i);
  // Everything but the size is carried over byte for byte, the meaningless tail of the path included.
  const auto* memory = reinterpret_cast<const char*>(&entry);
  // Bytes 0 to 247 are the path field; the size at 248 to 251 is skipped because its byte order
  // changes.
  EXPECT_EQ(std::memcmp(memory, wire.data(), 248), 0);
  // From offset 252 come 15 stamp, 1 check and 16 digest bytes, 32 in all, up to the end of the
  // 284-byte record.
  EXPECT_EQ(std::memcmp(memory + 252, wire.data() + 252, 32), 0);
}

TEST(FileEntry, SizeTurnsFromBigEndianToHostOrder) {
  const FileEntry entry = Decode(WireRecord({.path = "a", .size = 256}));
  EXPECT_EQ(entry.size, 256u);
  const auto* memory = reinterpret_cast<const unsigned char*>(&entry);
  // 256 arrives as 00 00 01 00; stored little-endian it reads 00 01 00 00.
  const unsigned char stored[4] = {0x00, 0x01, 0x00, 0x00};  // the host here is little-endian
  EXPECT_EQ(std::memcmp(memory + 248, stored, 4), 0);
}

TEST(FileEntry, PathMustEndWithinItsField) {
  // 247 bytes and a NUL is the longest path there is.
  const FileEntry longest = Decode(WireRecord({.path = std::string(247, 'p')}));
  EXPECT_EQ(EntryPath(longest).size(), 247u);

  // WireRecord cuts a 248-byte path to exactly 248 bytes, so the field holds no NUL and decoding
  // must fail.
  const std::string unterminated = WireRecord({.path = std::string(248, 'p')});
  EXPECT_FALSE(DecodeFileEntry(reinterpret_cast<const std::uint8_t*>(unterminated.data())));
}

TEST(FileEntry, BaseNameFollowsTheLastBackslash) {
  struct Case {
    const char* path;
    const char* base;
  };
  const Case cases[] = {
      {"Reports\\Sub\\table.css", "table.css"},
      {"table.css", "table.css"},
      {"Reports/table.css", "Reports/table.css"},  // only the backslash separates
      {"Reports\\", ""},
      {"", ""},
  };
  // Each path goes through the wire and the decoder first, so the base name is taken from the
  // decoded field.
  for (const Case& c : cases)
    EXPECT_EQ(EntryBaseName(Decode(WireRecord({.path = c.path}))), c.base) << c.path;
}

}  // namespace
