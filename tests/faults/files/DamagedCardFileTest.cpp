// "pass.ini" and the WiFi settings file as a damaged card holds them: cut off at every length, and with
// every single byte changed. Reading never fails hard; each damage ends in the defined fallback.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "app/SavedCredentials.h"
#include "platform/os/DataProtection.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "wifi/WiFiSettingsFile.h"

using koru::test::ScopedCurrentDir;
using koru::test::ScopedEnv;
using koru::test::TempDir;

namespace {

class DamagedCardFileTest : public ::testing::Test {
 protected:
  TempDir card;
  TempDir config;
  ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
  ScopedCurrentDir cwd{card.path()};
};

struct Login {
  std::wstring serial = L"untouched";
  std::wstring password = L"untouched";
  bool operator==(const Login&) const = default;
};

Login ReadLogin() {
  Login login;
  EXPECT_TRUE(ReadSavedCredentials(login.serial, login.password));
  return login;
}

std::string Narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

const std::wstring kSerial = L"123456789";
const std::wstring kPassword = L"p\u00E4ssword-is-19-chrs";  // 19 characters, one of them two bytes

WiFiText Text(std::string_view s) {
  WiFiText t{};
  std::memcpy(t.data(), s.data(), std::min(s.size(), t.size()));
  return t;
}

std::string FileBytes(const WiFiSettingsRecord& record) {
  const WiFiSettingsBytes b = EncodeWiFiSettings(record);
  std::string bytes(reinterpret_cast<const char*>(b.data()), b.size());
  const std::uint32_t sum = WiFiSettingsHash(record);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(sum >> (8 * i)));
  return bytes;
}

// Changes one byte of a file in place (no truncation, so that thousands of changes stay quick on any
// file system) and puts it back when asked.
class ByteChanger {
 public:
  explicit ByteChanger(const std::filesystem::path& file) : m_file(file, std::ios::in | std::ios::out | std::ios::binary) {}
  void Set(size_t at, char value) {
    m_file.seekp(static_cast<std::streamoff>(at));
    m_file.put(value);
    m_file.flush();
  }

 private:
  std::fstream m_file;
};

bool SameRecord(const WiFiSettingsRecord& a, const WiFiSettingsRecord& b) {
  return EncodeWiFiSettings(a) == EncodeWiFiSettings(b);
}

}  // namespace

// Cut at every length, the file gives: fields left alone where their key is missing, a serial number
// cut like its line, and for the password either nothing, the whole password, or (where the cut falls
// inside the "kp1:" marker, so that the rest reads as a password of an older card) those few letters.
// Never a crash, never a password made up from a damaged protected text.
TEST_F(DamagedCardFileTest, LoginFileCutAtEveryLength) {
  ASSERT_TRUE(SaveCredentials(kSerial, kPassword));
  const std::string whole = card.Read("pass.ini");
  const size_t passLine = whole.find("pass=");
  const size_t marker = passLine + 5;
  ASSERT_EQ(whole.compare(marker, 4, "kp1:"), 0);
  ASSERT_EQ(ReadLogin(), (Login{kSerial, kPassword}));

  for (size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
    card.Write("pass.ini", whole.substr(0, length));
    const Login got = ReadLogin();

    if (length < 7) EXPECT_EQ(got.serial, L"untouched");
    else EXPECT_EQ(got.serial, kSerial.substr(0, std::min<size_t>(length - 7, 9)));

    if (length < marker) {
      EXPECT_EQ(got.password, L"untouched");
    } else if (length < marker + 4) {
      EXPECT_EQ(Narrow(got.password), whole.substr(marker, length - marker));
    } else if (length < whole.size() - 3) {
      EXPECT_EQ(got.password, L"");
    } else {
      EXPECT_EQ(got.password, kPassword);  // only the line end is missing
    }
  }
}

// One byte changed anywhere: the first line's damage never reaches the password, the second line's
// never reaches the serial number, and a changed protected text never yields a password other than
// the saved one (the change is found, and the password comes back empty).
TEST_F(DamagedCardFileTest, LoginFileWithEverySingleByteChanged) {
  ASSERT_TRUE(SaveCredentials(kSerial, kPassword));
  const std::string whole = card.Read("pass.ini");
  const size_t passLine = whole.find("pass=");
  const size_t text = passLine + 5 + 4;   // the protected text after "kp1:"
  const size_t lineEnd = whole.size() - 3;

  ByteChanger change(card / "pass.ini");
  for (size_t at = 0; at < whole.size(); ++at) {
    for (int value = 0; value < 256; ++value) {
      if (value == static_cast<unsigned char>(whole[at])) continue;
      change.Set(at, static_cast<char>(value));
      const Login got = ReadLogin();
      // A line feed put into the first line, or its own one changed, moves the second line.
      const bool movesTheSecondLine = value == '\n' || at == passLine - 1;
      if (at < passLine && !movesTheSecondLine) {
        EXPECT_EQ(got.password, kPassword) << "byte " << at << " = " << value;
      }
      if (at >= passLine) {
        EXPECT_EQ(got.serial, kSerial) << "byte " << at << " = " << value;
      }
      if (at >= text && at < lineEnd) {
        EXPECT_TRUE(got.password.empty() || got.password == kPassword) << "byte " << at << " = " << value;
      }
    }
    change.Set(at, whole[at]);
  }
}

// Cut at every length: fewer than 280 bytes is a short record, 280 to 283 a missing checksum, and
// either way the loader falls back to the defaults; the whole file reads as it was saved.
TEST_F(DamagedCardFileTest, WiFiFileCutAtEveryLength) {
  WiFiSettingsRecord saved{};
  saved.operationMode = kWiFiClient;
  saved.standaloneSsid = Text("QMR-X-42");
  saved.standalonePassword = Text("standalone-pw");
  saved.clientSsid = Text("office");
  saved.clientPassword = Text("client-pw");
  saved.clientSecurity = kWiFiSecurityWpa2;
  saved.clientIpMode = kWiFiIpManual;
  saved.clientIpAddress = 0xC0A8010A;
  const std::string whole = FileBytes(saved);
  WiFiSettingsRecord defaults{};
  SetDefaultWiFiSettings(defaults, "77");
  std::filesystem::create_directory(card / "wifi");

  for (size_t length = 0; length <= whole.size(); ++length) {
    card.Write("wifi/wifisettings.dat", whole.substr(0, length));
    WiFiSettingsRecord loaded = saved;
    const int result = LoadWiFiSettings(loaded, "77");
    const int expected = length < 280 ? kWiFiReadShortRecord : length < 284 ? kWiFiReadNoChecksum : kWiFiReadOk;
    EXPECT_EQ(result, expected) << length;
    EXPECT_TRUE(SameRecord(loaded, expected == kWiFiReadOk ? saved : defaults)) << length;
  }
}

TEST_F(DamagedCardFileTest, WiFiFileWithEverySingleByteChanged) {
  WiFiSettingsRecord saved{};
  saved.operationMode = kWiFiClient;
  saved.clientSsid = Text("office");
  saved.clientPassword = Text("client-pw");
  saved.clientIpAddress = 0x0A000001;
  const std::string whole = FileBytes(saved);
  WiFiSettingsRecord defaults{};
  SetDefaultWiFiSettings(defaults, "77");
  std::filesystem::create_directory(card / "wifi");

  card.Write("wifi/wifisettings.dat", whole);
  ByteChanger change(card / "wifi/wifisettings.dat");
  for (size_t at = 0; at < whole.size(); ++at) {
    for (int value = 0; value < 256; ++value) {
      if (value == static_cast<unsigned char>(whole[at])) continue;
      change.Set(at, static_cast<char>(value));
      WiFiSettingsRecord loaded = saved;
      ASSERT_EQ(LoadWiFiSettings(loaded, "77"), kWiFiReadBadChecksum) << "byte " << at << " = " << value;
      ASSERT_TRUE(SameRecord(loaded, defaults)) << "byte " << at << " = " << value;
    }
    change.Set(at, whole[at]);
  }
}

// A save killed halfway leaves its temporary file in "wifi"; the next save clears it, so that the
// folder the tool reads does not fill with leftovers.
TEST_F(DamagedCardFileTest, WiFiSaveClearsTheLeftoverOfAKilledSave) {
  card.Write("wifi/.wifisettings.dat.tmp-4242-0-1234567", "half a record");
  card.Write("wifi/mac.txt", "00:11:22:33:44:55");
  WiFiSettingsRecord record{};
  SetDefaultWiFiSettings(record, "77");
  ASSERT_TRUE(WriteWiFiSettings(record));
  EXPECT_FALSE(card.Exists("wifi/.wifisettings.dat.tmp-4242-0-1234567"));
  EXPECT_EQ(card.Read("wifi/wifisettings.dat"), FileBytes(record));
  EXPECT_EQ(card.Read("wifi/mac.txt"), "00:11:22:33:44:55");
}
