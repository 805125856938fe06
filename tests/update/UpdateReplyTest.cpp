/*
 * Tests the pure parsers for server reply bytes. ClassifyUpdateReply sorts a reply by its first
 * byte once it has at least two bytes; ClientUpdateUrl takes the URL after an exact "Client
 * Update: " prefix; ParseFileList checks a four-byte 'L' header with a big-endian 16-bit count
 * against the reply length before decoding 284-byte records; CheckFileReply needs the "BF" marker
 * and at least one byte of content. Inputs are hand-built by the WireRecord helpers.
 */
#include "update/UpdateReply.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/update/WireRecord.h"

namespace {

using koru::test::Bytes;
using koru::test::ListHeader;
using koru::test::WireRecord;

// One byte, even a valid letter, is Invalid; the NUL in "P\0" shows the second byte is never
// examined, and the lowercase "ix" shows the letter match is case-sensitive.
TEST(UpdateReply, FirstByteDecidesOnceThereAreTwoBytes) {
  struct Case {
    std::string reply;
    UpdateReplyKind kind;
  };
  const Case cases[] = {
      {"", UpdateReplyKind::Invalid},
      {"I", UpdateReplyKind::Invalid},
      {"L", UpdateReplyKind::Invalid},
      {"IX", UpdateReplyKind::InvalidLogin},
      {"L\x01", UpdateReplyKind::FileList},
      {"Client Update: https://h/x", UpdateReplyKind::ClientUpdate},
      {std::string("P\0", 2), UpdateReplyKind::RegistrationPending},
      {"U whatever follows", UpdateReplyKind::Unregistered},
      {"ix", UpdateReplyKind::Invalid},
      {"<html>500</html>", UpdateReplyKind::Invalid},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClassifyUpdateReply(Bytes(c.reply)), c.kind) << '"' << c.reply << '"';
}

TEST(UpdateReply, ClientUpdateUrlNeedsTheWholePrefixAndMustFitTheClient) {
  const std::string prefix = "Client Update: ";
  const std::string url499 = "http://h/" + std::string(490, 'x');
  struct Case {
    std::string reply;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {prefix + "http://host/new_koru-7.exe", "http://host/new_koru-7.exe"},
      {prefix + "http://", "http://"},
      {prefix + url499, url499},
      {prefix + url499 + "x", std::nullopt},  // 500 bytes: over the client's URL capacity
      {prefix + "https://host/new.exe", std::nullopt},
      {prefix + "http:/", std::nullopt},
      {"Client update: http://host/x", std::nullopt},
      {"Client Update:http://host/x", std::nullopt},
      {prefix + std::string("http://host/a\0b", 15), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ClientUpdateUrl(Bytes(c.reply)), c.url) << c.reply;
}

TEST(UpdateReply, FileListLengthMustMatchItsCount) {
  // Two records, 568 bytes.
  const std::string two = WireRecord({.path = "a.bin"}) + WireRecord({.path = "b.bin"});
  struct Case {
    const char* what;
    std::string reply;
    FileListStatus status;
  };
  // The floor is 30 bytes: 29 bytes is too short whatever the count, and 30 bytes passes that
  // floor but still needs exactly 4 + 284 × count bytes.
  const Case cases[] = {
      {"29 bytes", (ListHeader(0) + two).substr(0, 29), FileListStatus::ListTooShort},
      {"header with count 0", ListHeader(0), FileListStatus::ListTooShort},
      {"30 bytes with count 0", ListHeader(0) + two.substr(0, 26), FileListStatus::ListLengthMismatch},
      {"count 2, 571 bytes", ListHeader(2) + two.substr(0, 567), FileListStatus::ListLengthMismatch},
      {"count 2, 573 bytes", ListHeader(2) + two + "x", FileListStatus::ListLengthMismatch},
      {"count 257 is not count 1", ListHeader(0x0101) + two.substr(0, 284),
       FileListStatus::ListLengthMismatch},
      {"count 2, 572 bytes", ListHeader(2) + two, FileListStatus::Ok},
      {"count 1, 288 bytes", ListHeader(1) + two.substr(0, 284), FileListStatus::Ok},
  };
  for (const Case& c : cases) {
    const ParsedFileList list = ParseFileList(Bytes(c.reply));
    EXPECT_EQ(list.status, c.status) << c.what;
    // A list that is not Ok must carry no entries, never a partial list.
    if (list.status != FileListStatus::Ok) {
      EXPECT_TRUE(list.entries.empty()) << c.what;
    }
  }
}

TEST(UpdateReply, FileListRecordsKeepTheServersOrder) {
  const std::string reply = ListHeader(3) + WireRecord({.path = "a\\first.bin", .size = 1}) +
                            WireRecord({.path = "second.bin", .size = 0x01020304}) +
                            WireRecord({.path = "Reports\\table.css", .size = 256, .catalogueCheck = 1});
  // Records come back in wire order with sizes turned from big-endian into host order.
  const ParsedFileList list = ParseFileList(Bytes(reply));
  ASSERT_EQ(list.status, FileListStatus::Ok);
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(EntryPath(list.entries[0]), "a\\first.bin");
  EXPECT_EQ(list.entries[1].size, 0x01020304u);
  EXPECT_EQ(EntryPath(list.entries[2]), "Reports\\table.css");
  EXPECT_EQ(list.entries[2].size, 256u);
  EXPECT_EQ(list.entries[2].catalogueCheck, 1);
}

TEST(UpdateReply, FileListWithAnUnterminatedPathIsRejectedWhole) {
  // The 300-byte path is cut to 248 bytes with no NUL, so the valid first record is dropped along
  // with it.
  const std::string reply = ListHeader(2) + WireRecord({.path = "good.bin"}) +
                            WireRecord({.path = std::string(300, 'p')});
  const ParsedFileList list = ParseFileList(Bytes(reply));
  EXPECT_EQ(list.status, FileListStatus::ListBadPath);
  EXPECT_TRUE(list.entries.empty());
}

TEST(UpdateReply, FileReplyNeedsMarkerAndContent) {
  struct Case {
    std::string reply;
    FileReplyCheck check;
  };
  // Three bytes is the minimum, checked before the marker; content bytes may be NUL, and the
  // marker must be exactly "BF" in that order and case.
  const Case cases[] = {
      {"", FileReplyCheck::FileTooShort},
      {"B", FileReplyCheck::FileTooShort},
      {"BF", FileReplyCheck::FileTooShort},
      {"XY", FileReplyCheck::FileTooShort},  // length is tested before the marker
      {"BFx", FileReplyCheck::FileOk},
      {std::string("BF\0\0", 4), FileReplyCheck::FileOk},
      {"BGx", FileReplyCheck::FileBadMarker},
      {"FBx", FileReplyCheck::FileBadMarker},
      {"bfx", FileReplyCheck::FileBadMarker},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckFileReply(Bytes(c.reply)), c.check) << c.reply;
}

}  // namespace
