/*
 * Tests the WiFi settings file format and its loaders: a 280-byte little-endian record followed by
 * a 4-byte checksum, read from wifi/wifisettings.dat relative to the working directory. Helpers
 * build file bytes from a record (Bytes, SettingsFile) and compare text fields as strings
 * (FieldText). The WiFiCard fixture runs each test inside a fresh temporary directory, so
 * ReadWiFiSettings, LoadWiFiSettings, WriteWiFiSettings and ReadWiFiMacAddress see only what the
 * test wrote. Checks cover byte offsets, the checksum, every single-byte corruption, short and
 * long files, the serial-based defaults, line-break cutting, failed writes, and conversions
 * between wide strings and the 64-byte text fields.
 */
#include "wifi/WiFiSettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

using koru::test::ScopedCurrentDir;
using koru::test::ScopedFileSizeLimit;
using koru::test::TempDir;
namespace fs = std::filesystem;

// Low byte first, matching the file's byte order: LE32(3) is the bytes 03 00 00 00.
std::string LE32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::string Bytes(const WiFiSettingsRecord& record) {
  const WiFiSettingsBytes b = EncodeWiFiSettings(record);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// The 284 bytes of a settings file: the record and its checksum.
std::string SettingsFile(const WiFiSettingsRecord& record) { return Bytes(record) + LE32(WiFiSettingsHash(record)); }

// Copies at most the field's size and leaves the rest zero, so a text shorter than the field ends
// in a zero byte and a 64-byte text fills it with none.
WiFiText Text(std::string_view s) {
  WiFiText t{};
  std::memcpy(t.data(), s.data(), std::min(s.size(), t.size()));
  return t;
}

// Going through c_str stops the result at the first zero byte; a full field with no zero byte
// still ends, because the std::string built from the whole field carries its own terminator.
std::string FieldText(const WiFiText& t) { return std::string(reinterpret_cast<const char*>(t.data()), t.size()).c_str(); }

// A record with a distinct value in every field, so that a field at a wrong offset shows.
WiFiSettingsRecord Sample() {
  WiFiSettingsRecord r{};
  r.operationMode = kWiFiClient;
  r.standaloneSsid = Text("QMR-X-42");
  r.standalonePassword = Text("standalone-pw");
  r.standaloneSecurity = kWiFiSecurityWpa;
  r.clientSsid = Text("office");
  r.clientPassword = Text("client-pw");
  r.clientSecurity = 3;
  r.clientIpMode = kWiFiIpManual;
  r.clientIpAddress = 0xC0A8010A;
  r.reserved = 0xDEADBEEF;
  return r;
}

// Member order matters: m_card is built before m_cwd and destroyed after it, so the working
// directory points into the temporary directory only while that directory exists and is restored
// before it is removed.
class WiFiCard : public ::testing::Test {
 protected:
  // Reads the bytes through a stream opened on a real file, as the loader does.
  int ReadBytes(const std::string& bytes, WiFiSettingsRecord& record) {
    m_card.Write("wifi/wifisettings.dat", bytes);
    // kWiFiSettingsPath is opened relative to the working directory, which m_cwd has set to
    // m_card, so it reaches the file just written.
    return ReadWiFiSettings(WiFiFile(std::fopen(kWiFiSettingsPath, "rb")), record);
  }

  TempDir m_card;
  ScopedCurrentDir m_cwd{m_card.path()};
};

}  // namespace

TEST(WiFiSettingsRecord, FileBytesAreLittleEndianAtTheirOffsets) {
  const std::string b = Bytes(Sample());
  // Field offsets checked below: mode 0, standalone SSID 4, password 68, security 132, client SSID
  // 136, password 200, security 264, IP mode 268, address 272, reserved 276; each text field spans
  // 64 bytes and each number 4.
  ASSERT_EQ(b.size(), 280u);
  EXPECT_EQ(b.substr(0, 4), LE32(1));
  EXPECT_EQ(b.substr(4, 9), std::string("QMR-X-42\0", 9));
  EXPECT_EQ(b.substr(68, 13), "standalone-pw");
  EXPECT_EQ(b.substr(132, 4), LE32(1));
  EXPECT_EQ(b.substr(136, 6), "office");
  EXPECT_EQ(b.substr(200, 9), "client-pw");
  EXPECT_EQ(b.substr(264, 4), LE32(3));
  EXPECT_EQ(b.substr(268, 4), LE32(1));
  // The address is stored low byte first, so 0xC0A8010A appears as 0A 01 A8 C0.
  EXPECT_EQ(b.substr(272, 4), "\x0A\x01\xA8\xC0");
  EXPECT_EQ(b.substr(276, 4), "\xEF\xBE\xAD\xDE");
  const WiFiSettingsRecord sample = Sample();
  // Decoding the encoded bytes and encoding again must give the same 280 bytes.
  const WiFiSettingsRecord back = DecodeWiFiSettings(EncodeWiFiSettings(sample));
  EXPECT_EQ(Bytes(back), Bytes(sample));
}

TEST(WiFiSettingsRecord, ChecksumIsDjb2OverTheRecordBytes) {
  EXPECT_EQ(WiFiSettingsHash(WiFiSettingsRecord{}), 0x6B3F5405u);
  // A record whose first byte is 1: (5381 * 33 + 1) * 33^279 + the rest of the zero record's sum,
  // i.e. the zero record's hash plus 33^279 modulo 2^32.
  WiFiSettingsRecord one{};
  one.operationMode = 1;
  std::uint32_t power = 1;
  // Unsigned multiplication wraps, so the loop yields 33^279 modulo 2^32 directly; the sum on the
  // next line wraps the same way.
  for (int i = 0; i < 279; ++i) power *= 33;
  EXPECT_EQ(WiFiSettingsHash(one), 0x6B3F5405u + power);
}

TEST_F(WiFiCard, ZeroRecordWithItsChecksumReadsAsValidAndKeepsItsEmptySsid) {
  // 280 zero bytes followed by the same checksum value asserted in the previous test, written low
  // byte first.
  const std::string file = std::string(280, '\0') + "\x05\x54\x3F\x6B";
  // Starting from Sample shows that a successful read overwrites every byte of the record, not
  // just the nonzero ones.
  WiFiSettingsRecord record = Sample();
  EXPECT_EQ(ReadBytes(file, record), kWiFiReadOk);
  EXPECT_EQ(Bytes(record), std::string(280, '\0'));
  // Loaded, the record is used as it stands: standalone with an empty SSID, not the defaults.
  WiFiSettingsRecord loaded = Sample();
  // Serial "1234" would give the SSID QMR-X-1234 if the defaults were used; the empty SSID shows
  // they were not.
  EXPECT_EQ(LoadWiFiSettings(loaded, "1234"), kWiFiReadOk);
  EXPECT_EQ(loaded.operationMode, kWiFiStandalone);
  EXPECT_EQ(FieldText(loaded.standaloneSsid), "");
}

TEST_F(WiFiCard, EverySingleByteChangeIsRejected) {
  const std::string valid = SettingsFile(Sample());
  WiFiSettingsRecord record{};
  ASSERT_EQ(ReadBytes(valid, record), kWiFiReadOk);
  // 284 bytes times three masks gives 852 damaged files, including ones whose change lies in the
  // checksum itself; ASSERT stops at the first one accepted.
  for (size_t at = 0; at < valid.size(); ++at) {
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = valid;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      ASSERT_EQ(ReadBytes(damaged, record), kWiFiReadBadChecksum) << "byte " << at << " ^ " << int(flip);
    }
  }
  // Loading a damaged file falls back to the defaults.
  std::string damaged = valid;
  // Offset 140 lies inside the client SSID, which starts at 136, so only text changes and the
  // checksum no longer matches.
  damaged[140] = 'X';
  m_card.Write("wifi/wifisettings.dat", damaged);
  // With a bad checksum the loaded record is the defaults for serial "99": standalone mode, SSID
  // QMR-X-99, empty client fields.
  EXPECT_EQ(LoadWiFiSettings(record, "99"), kWiFiReadBadChecksum);
  EXPECT_EQ(record.operationMode, kWiFiStandalone);
  EXPECT_EQ(FieldText(record.standaloneSsid), "QMR-X-99");
  EXPECT_EQ(FieldText(record.clientSsid), "");
}

TEST_F(WiFiCard, ShortAndLongFiles) {
  const std::string valid = SettingsFile(Sample());
  struct Case {
    std::string bytes;
    int result;
  };
  // 280 to 283 bytes hold the whole record but not all four checksum bytes; fewer than 280 cannot
  // fill the record; bytes after the checksum are ignored.
  const Case cases[] = {
      {valid.substr(0, 283), kWiFiReadNoChecksum},
      {valid.substr(0, 280), kWiFiReadNoChecksum},
      {valid.substr(0, 100), kWiFiReadShortRecord},
      {"", kWiFiReadShortRecord},
      {valid + "trailing bytes after the checksum", kWiFiReadOk},
  };
  for (const auto& c : cases) {
    WiFiSettingsRecord record{};
    EXPECT_EQ(ReadBytes(c.bytes, record), c.result) << c.bytes.size();
    WiFiSettingsRecord loaded{};
    // The file ReadBytes just wrote is still in place, so loading sees the same bytes and falls
    // back to the defaults for serial "7" whenever the read is not kWiFiReadOk.
    EXPECT_EQ(LoadWiFiSettings(loaded, "7"), c.result) << c.bytes.size();
    EXPECT_EQ(FieldText(loaded.standaloneSsid), c.result == kWiFiReadOk ? "QMR-X-42" : "QMR-X-7") << c.bytes.size();
  }
  // A short read replaces only the bytes that were read.
  WiFiSettingsRecord record{};
  record.reserved = 77;
  // The first 100 bytes cover the mode, the standalone SSID (4 to 67) and part of its password,
  // while reserved at 276 keeps the 77 set above.
  ASSERT_EQ(ReadBytes(valid.substr(0, 100), record), kWiFiReadShortRecord);
  EXPECT_EQ(record.operationMode, kWiFiClient);
  EXPECT_EQ(FieldText(record.standaloneSsid), "QMR-X-42");
  EXPECT_EQ(record.reserved, 77u);
}

TEST_F(WiFiCard, MissingFileOrFolderGivesTheDefaultsForTheSerial) {
  WiFiSettingsRecord record = Sample();
  // A null stream counts as a missing file.
  EXPECT_EQ(ReadWiFiSettings(nullptr, record), kWiFiReadNoFile);
  EXPECT_EQ(LoadWiFiSettings(record, "SN0123456789"), kWiFiReadNoFile);
  WiFiSettingsRecord expected{};
  expected.standaloneSsid = Text("QMR-X-SN0123456789");
  // Comparing all 280 bytes shows the defaults are a zero record apart from the SSID "QMR-X-"
  // followed by the serial, whatever the record held before.
  EXPECT_EQ(Bytes(record), Bytes(expected));
  // An empty wifi folder still gives kWiFiReadNoFile, and an empty serial leaves just the prefix.
  fs::create_directory("wifi");
  EXPECT_EQ(LoadWiFiSettings(record, ""), kWiFiReadNoFile);
  EXPECT_EQ(FieldText(record.standaloneSsid), "QMR-X-");
}

TEST_F(WiFiCard, LoadingCutsEachTextAtItsFirstLineBreak) {
  WiFiSettingsRecord stored = Sample();
  // Each text is cut at whichever of \n or \r comes first; a text beginning with \r becomes empty.
  stored.standaloneSsid = Text("abc\nrest");
  stored.standalonePassword = Text("pw\r\nmore");
  stored.clientSsid = Text("x\ny\rz");
  stored.clientPassword = Text("\rall gone");
  m_card.Write("wifi/wifisettings.dat", SettingsFile(stored));
  WiFiSettingsRecord record{};
  ASSERT_EQ(LoadWiFiSettings(record, "1"), kWiFiReadOk);
  EXPECT_EQ(FieldText(record.standaloneSsid), "abc");
  EXPECT_EQ(FieldText(record.standalonePassword), "pw");
  EXPECT_EQ(FieldText(record.clientSsid), "x");
  EXPECT_EQ(FieldText(record.clientPassword), "");
  // The address is checked to show that cutting touches only the text fields.
  EXPECT_EQ(record.clientIpAddress, 0xC0A8010Au);
}

TEST_F(WiFiCard, TextOf64CharactersWithoutZeroByteReadsBackWhole) {
  const std::string text64 = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!?";
  ASSERT_EQ(text64.size(), 64u);
  WiFiSettingsRecord stored = Sample();
  stored.clientSsid = Text(text64);
  // The field right after the 64-byte SSID is not empty, so a conversion that read past the SSID
  // for lack of a zero byte would append "next field" to the result.
  stored.clientPassword = Text("next field");
  m_card.Write("wifi/wifisettings.dat", SettingsFile(stored));
  WiFiSettingsRecord record{};
  ASSERT_EQ(LoadWiFiSettings(record, "1"), kWiFiReadOk);
  const std::wstring shown = WiFiTextToWide(record.clientSsid);
  EXPECT_EQ(shown, std::wstring(text64.begin(), text64.end()));
}

TEST_F(WiFiCard, WriteStoresTheRecordAndItsChecksum) {
  fs::create_directory("wifi");
  WiFiSettingsRecord record = Sample();
  record.clientIpAddress = 0x0A000001;  // 10.0.0.1
  ASSERT_TRUE(WriteWiFiSettings(record));
  const std::string file = m_card.Read("wifi/wifisettings.dat");
  ASSERT_EQ(file.size(), 284u);
  // 0x0A000001 is written low byte first as 01 00 00 0A at offset 272.
  EXPECT_EQ(file.substr(272, 4), std::string("\x01\x00\x00\x0A", 4));
  EXPECT_EQ(file, SettingsFile(record));
  WiFiSettingsRecord back{};
  EXPECT_EQ(LoadWiFiSettings(back, "1"), kWiFiReadOk);
  EXPECT_EQ(Bytes(back), Bytes(record));
  // Exactly one entry means no other file is left in the folder after writing.
  EXPECT_EQ(std::distance(fs::directory_iterator("wifi"), fs::directory_iterator()), 1) << "a temporary file stayed";
}

TEST_F(WiFiCard, WriteWithoutTheWifiFolderFailsAndCreatesNothing) {
  // Without the folder the write fails and does not create it.
  EXPECT_FALSE(WriteWiFiSettings(Sample()));
  EXPECT_FALSE(m_card.Exists("wifi"));
}

TEST_F(WiFiCard, FailedWriteLeavesThePreviousFileByteExact) {
  WiFiSettingsRecord previous = Sample();
  previous.clientSsid = Text("the old network");
  const std::string old = SettingsFile(previous);
  m_card.Write("wifi/wifisettings.dat", old);
  WiFiSettingsRecord changed = Sample();
  changed.clientSsid = Text("a new network");
  bool written;
  {
    // The limit applies only inside this block, so the checks below can read and load normally.
    ScopedFileSizeLimit limit(100);  // the card fills up part way through the record
    written = WriteWiFiSettings(changed);
  }
  EXPECT_FALSE(written);
  // The failed write must leave the old 284 bytes unchanged and no second file in the folder.
  EXPECT_EQ(m_card.Read("wifi/wifisettings.dat"), old);
  EXPECT_EQ(std::distance(fs::directory_iterator("wifi"), fs::directory_iterator()), 1) << "a temporary file stayed";
  // The old settings still load.
  WiFiSettingsRecord loaded{};
  EXPECT_EQ(LoadWiFiSettings(loaded, "1"), kWiFiReadOk);
  EXPECT_EQ(FieldText(loaded.clientSsid), "the old network");
}

TEST(WiFiText, StoringIsAllOrNothing) {
  struct Case {
    std::wstring text;
    bool stored;
    std::string field;  // the whole 64 bytes afterwards
  };
  // A field full of earlier bytes shows which bytes a store changes: a text of n characters writes
  // them and one zero byte, leaving the bytes after that as they were; "short" writes 6 bytes and
  // keeps 'e' from byte 6 on.
  const std::string before64 = std::string(63, 'e') + '\0';  // an earlier, longer value
  const std::wstring w64(64, L'w');
  // Only the first 64 characters are kept, and each must be at most U+00FF to become one byte; if
  // any kept character is larger, StoreWiFiText returns false and leaves all 64 bytes unchanged. A
  // 64-character text fills the field with no zero byte.
  const Case cases[] = {
      {L"short", true, std::string("short\0", 6) + before64.substr(6)},
      {L"", true, std::string(1, '\0') + before64.substr(1)},
      {L"caf\u00E9\u00FF", true, std::string("caf\xE9\xFF\0", 6) + before64.substr(6)},
      {w64, true, std::string(64, 'w')},
      {w64 + L"cut", true, std::string(64, 'w')},
      {w64 + L"\u20AC", true, std::string(64, 'w')},  // only the kept part must fit
      {L"caf\u20AC", false, before64},
      {L"\u0100", false, before64},
      {std::wstring(63, L'a') + L"\U0001F600", false, before64},
  };
  for (const auto& c : cases) {
    WiFiText field = Text(before64);
    EXPECT_EQ(StoreWiFiText(field, c.text), c.stored);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field.data()), field.size()), c.field);
  }
}

TEST(WiFiText, BytesReadBackAsTheCharactersOfTheSameValue) {
  const WiFiText field = Text("\xE9\x80\x7F");
  // Each byte becomes the character with the same value, so 0xE9 reads as U+00E9.
  EXPECT_EQ(WiFiTextToWide(field), L"\u00E9\u0080\u007F");
}

TEST(WiFiText, SerialTextIsTwentyCharactersOfEightBits) {
  // Only the first 20 characters are kept, and a character above U+00FF becomes '?'.
  EXPECT_EQ(WiFiSerialText(L"12345678901234567890123"), "12345678901234567890");
  EXPECT_EQ(WiFiSerialText(L"A\u00E9\u20ACB"), "A\xE9?B");
  WiFiSettingsRecord record = Sample();
  // Thirty nines are cut to twenty, giving the 26-byte SSID of QMR-X- plus twenty nines in an
  // otherwise zero record.
  SetDefaultWiFiSettings(record, WiFiSerialText(std::wstring(30, L'9')));
  WiFiSettingsRecord expected{};
  expected.standaloneSsid = Text("QMR-X-" + std::string(20, '9'));
  EXPECT_EQ(Bytes(record), Bytes(expected));
}

TEST_F(WiFiCard, MacAddressIsTheFirstLineUpTo19Bytes) {
  struct Case {
    const char* content;
    std::optional<std::string> shown;
  };
  // The result is the first line, ended by \r or \n, cut to 19 bytes and kept byte for byte; an
  // empty file or empty first line gives no value, as does a missing file.
  const Case cases[] = {
      {"00:1A:2B:3C:4D:5E\n", "00:1A:2B:3C:4D:5E"},
      {"00:1A:2B:3C:4D:5E\r\nsecond line\n", "00:1A:2B:3C:4D:5E"},
      {"00:1A:2B:3C:4D:5E", "00:1A:2B:3C:4D:5E"},
      {"0123456789ABCDEFGHIJKLMNOP", "0123456789ABCDEFGHI"},
      {"\xE9t\xE9", "\xE9t\xE9"},
      {"", std::nullopt},
      {"\nsecond line", std::nullopt},
  };
  EXPECT_EQ(ReadWiFiMacAddress(), std::nullopt);  // no file
  for (const auto& c : cases) {
    m_card.Write("wifi/mac.txt", c.content);
    EXPECT_EQ(ReadWiFiMacAddress(), c.shown) << c.content;
  }
}
