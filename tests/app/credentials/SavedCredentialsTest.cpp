/*
 * Exercises SaveCredentials and ReadSavedCredentials on pass.ini in the working directory, which
 * stands for the card, with the protection key kept under a per-test XDG_CONFIG_HOME. Writing
 * gives exactly two lines ending in CR CR LF: the serial, then the password behind a "kp1:"
 * prefix. Reading takes LF, CR LF or CR CR LF and keeps at most 9 bytes of serial and 19
 * characters of password. It cuts lines over 99 bytes and drops the rest. A field whose line is
 * missing or malformed keeps the value it had, while a password that cannot be unprotected reads
 * as empty.
 */
#include "app/SavedCredentials.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/DataProtection.h"
#include "platform/os/TextConvert.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"

using koru::test::ScopedCurrentDir;
using koru::test::ScopedEnv;
using koru::test::ScopedFileSizeLimit;
using koru::test::TempDir;
namespace fs = std::filesystem;

namespace {

// The card is the working directory; the user's key lives in a configuration folder of the test's own.
class SavedCredentialsTest : public ::testing::Test {
 protected:
  TempDir card;
  TempDir config;
  // Members are built in order, so card and config exist before the environment and working
  // directory point at them. They are destroyed in reverse, so both are restored before the
  // folders go.
  ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
  ScopedCurrentDir cwd{card.path()};

  // Reads into fields that already hold something, so that a field left alone shows.
  std::pair<std::wstring, std::wstring> Read() {
    // Prefilled so that a field the read leaves alone shows up as its old value.
    std::wstring serial = L"old-serial", password = L"old-password";
    EXPECT_TRUE(ReadSavedCredentials(serial, password));
    return {serial, password};
  }
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

TEST_F(SavedCredentialsTest, WrittenCredentialsReadBack) {
  ASSERT_TRUE(SaveCredentials(L"123456789", L"p\u00E4ss w\u00F6rd"));
  const std::string file = card.Read("pass.ini");
  EXPECT_TRUE(file.starts_with("serial=123456789\r\r\npass=kp1:")) << file;
  EXPECT_TRUE(file.ends_with("\r\r\n")) << file;
  // The second '\n' being the last byte proves there are exactly two lines.
  const size_t secondLine = file.find('\n') + 1;
  EXPECT_EQ(file.find('\n', secondLine), file.size() - 1) << "exactly two lines";
  // Looks for a plain ASCII piece of the password, which the protected form must not contain.
  EXPECT_EQ(file.find("ss w"), std::string::npos) << "the password must not be readable";
  EXPECT_EQ(Read(), std::make_pair(std::wstring(L"123456789"), std::wstring(L"p\u00E4ss w\u00F6rd")));

  // Writing again replaces the file as a whole.
  ASSERT_TRUE(SaveCredentials(L"987", L""));
  // The file is replaced as a whole, and an empty password is still written behind the prefix.
  EXPECT_TRUE(card.Read("pass.ini").starts_with("serial=987\r\r\npass=kp1:"));
  EXPECT_EQ(Read(), std::make_pair(std::wstring(L"987"), std::wstring()));
}

TEST_F(SavedCredentialsTest, ReadsFilesAsCardsCarryThem) {
  struct Case {
    const char* what;
    std::string file;
    std::wstring serial;
    std::wstring password;
  };
  // The first line must start exactly with "serial=" and the second with "pass=". A byte-order
  // mark, a capital letter, a leading blank or swapped lines each leave that field at its old
  // value. The serial keeps 9 bytes: "12345678901" reads as "123456789". "serial=1" plus 91 A's is
  // 99 bytes, so "pass=evil" falls in the dropped remainder and is not read as a line, and the
  // serial is "1AAAAAAAA". Invalid UTF-8, including a character cut at the ninth byte, reads as
  // U+FFFD.
  const std::wstring oldSerial = L"old-serial", oldPassword = L"old-password";
  const Case cases[] = {
      {"CR CR LF as written", "serial=1234\r\r\npass=secret\r\r\n", L"1234", L"secret"},
      {"LF only", "serial=123456789\npass=secret\n", L"123456789", L"secret"},
      {"CR LF", "serial=123456789\r\npass=secret\r\n", L"123456789", L"secret"},
      {"last line without end", "serial=12345678\r\r\npass=pw", L"12345678", L"pw"},
      {"11-digit serial", "serial=12345678901\r\r\npass=pw\r\r\n", L"123456789", L"pw"},
      {"lines swapped", "pass=pw\r\r\nserial=123\r\r\n", oldSerial, oldPassword},
      {"byte-order mark", "\xEF\xBB\xBFserial=123\r\r\npass=pw\r\r\n", oldSerial, L"pw"},
      {"capital S", "Serial=123\npass=pw\n", oldSerial, L"pw"},
      {"blanks belong to the line", " serial=123\npass=pw \n", oldSerial, L"pw "},
      {"keys alone", "serial=\r\r\npass=\r\r\n", L"", L""},
      {"empty file", "", oldSerial, oldPassword},
      {"one line", "serial=123\r\r\n", L"123", oldPassword},
      {"empty second line", "serial=123\n\npass=pw\n", L"123", oldPassword},
      {"further lines ignored", "serial=1\npass=pw\nserial=2\npass=other\n", L"1", L"pw"},
      {"invalid UTF-8", "serial=1\xFF" "2\npass=p\xC3\n", L"1\uFFFD" L"2", L"p\uFFFD"},
      {"serial cut inside a character", "serial=ab\xE3\x82\xA2\xE3\x82\xA2\xE3\x82\xA2\n",
       L"ab\u30A2\u30A2\uFFFD", oldPassword},
      {"plain password over 19 characters", "serial=1\npass=abcdefghijklmnopqrstuvwxyz\n", L"1",
       L"abcdefghijklmnopqrs"},
      // The remainder of an overlong line is not a line of its own.
      {"first line over 99 bytes", "serial=123456789" + std::string(150, 'A') + "\npass=pw\n", L"123456789", L"pw"},
      {"overlong line whose rest looks like a key", "serial=1" + std::string(91, 'A') + "pass=evil\npass=pw\n",
       L"1AAAAAAAA", L"pw"},
      {"second line over 99 bytes", "serial=1\npass=" + std::string(150, 'x') + "\n", L"1",
       std::wstring(19, L'x')},
      {"line far beyond any limit", "serial=1" + std::string(100000, 'A') + "\npass=pw\n", L"1AAAAAAAA", L"pw"},
  };
  // Each case overwrites the file and reads into fields prefilled with the old values.
  for (const auto& c : cases) {
    card.Write("pass.ini", c.file);
    EXPECT_EQ(Read(), std::make_pair(c.serial, c.password)) << c.what;
  }
}

TEST_F(SavedCredentialsTest, MissingFileLeavesTheFieldsAlone) {
  std::wstring serial = L"typed", password = L"typed too";
  // Without a file the read reports false and leaves both fields as typed.
  EXPECT_FALSE(ReadSavedCredentials(serial, password));
  EXPECT_EQ(serial, L"typed");
  EXPECT_EQ(password, L"typed too");
}

TEST_F(SavedCredentialsTest, PlainPasswordOfAnOlderCardIsReadAndProtectedOnTheNextWrite) {
  // A password without the "kp1:" prefix is read as plain text.
  card.Write("pass.ini", "serial=123456789\r\r\npass=old secret\r\r\n");
  auto [serial, password] = Read();
  EXPECT_EQ(password, L"old secret");
  ASSERT_TRUE(SaveCredentials(serial, password));
  // Saving it again stores it protected, so the plain text is gone from the file.
  EXPECT_EQ(card.Read("pass.ini").find("old secret"), std::string::npos);
  EXPECT_EQ(Read(), std::make_pair(std::wstring(L"123456789"), std::wstring(L"old secret")));
}

TEST_F(SavedCredentialsTest, PasswordThatCannotBeUnprotectedReadsAsEmpty) {
  ASSERT_TRUE(SaveCredentials(L"123456789", L"secret"));
  const std::string written = card.Read("pass.ini");
  const std::pair<std::wstring, std::wstring> expected{L"123456789", L""};
  {
    TempDir otherUser;  // another user, or another PC: another key
    ScopedEnv other("XDG_CONFIG_HOME", otherUser.path().c_str());
    // Makes sure this configuration folder holds a key of its own, so the read fails on a
    // different key rather than on a missing one.
    ASSERT_TRUE(ProtectText("their own"));
    EXPECT_EQ(Read(), expected);
  }
  {
    std::string altered = written;
    // Changes one character a little way into the protected data; picking 'A' or 'B', whichever
    // differs, makes the change certain.
    const size_t at = altered.find("kp1:") + 10;
    altered[at] = altered[at] == 'A' ? 'B' : 'A';
    card.Write("pass.ini", altered);
    EXPECT_EQ(Read(), expected);
    card.Write("pass.ini", "serial=123456789\r\r\npass=kp1:not base64!\r\r\n");
    EXPECT_EQ(Read(), expected);
  }
  card.Write("pass.ini", written);
  // Without the key file the saved password cannot be unprotected and reads as empty, while the
  // serial still reads.
  fs::remove(config / "koru-7/protection.key");  // the key is lost
  EXPECT_EQ(Read(), expected);
}

TEST_F(SavedCredentialsTest, LongValues) {
  // The serial line stays within 99 bytes (CR LF included, before the written extra CR), cut on a
  // character boundary: 'a' and 44 two-byte characters are 89 bytes, a 45th would make 91.
  const std::wstring serial = L"a" + std::wstring(50, L'\u00E4');
  ASSERT_TRUE(SaveCredentials(serial, L"pw"));
  const std::string file = card.Read("pass.ini");
  const std::string firstLine = file.substr(0, file.find('\n') + 1);
  EXPECT_EQ(firstLine, "serial=a" + Repeat("\xC3\xA4", 44) + "\r\r\n");
  // The read keeps 9 bytes: 'a' and four two-byte characters.
  EXPECT_EQ(Read().first, L"a\u00E4\u00E4\u00E4\u00E4");

  ASSERT_TRUE(SaveCredentials(std::wstring(120, L'9'), L"pw"));
  // 120 nines are cut to 90: "serial=" is 7 bytes, then 90 digits and CR CR, which puts '\n' at
  // index 99.
  EXPECT_EQ(card.Read("pass.ini").find('\n'), 7u + 90u + 2u);

  // A password line may pass 99 bytes in its protected form; the field holds at most 19 characters.
  const std::wstring password = std::wstring(30, L'\u30D1');
  ASSERT_TRUE(SaveCredentials(L"1", password));
  // Thirty katakana are saved, but only the first 19 characters come back.
  EXPECT_EQ(Read().second, password.substr(0, 19));
}

TEST_F(SavedCredentialsTest, FailedWriteKeepsTheOldFileAndDoesNotThrow) {
  const std::string old = "serial=111111111\r\r\npass=old\r\r\n";
  card.Write("pass.ini", old);
  bool saved;
  {
    // With files limited to 8 bytes the write fails, and the old file stays as it was.
    ScopedFileSizeLimit limit(8);  // the card takes no more
    saved = SaveCredentials(L"222222222", L"new");
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(card.Read("pass.ini"), old);
  // The folder still holds one entry, so no partly written file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(card.path()), fs::directory_iterator()), 1);

  // No protection available: nothing is written, least of all the readable password.
  {
    config.Write("blocked", "");
    // A plain file used as the configuration folder leaves nowhere to keep a key, so saving fails
    // rather than write the password readable.
    ScopedEnv blocked("XDG_CONFIG_HOME", (config / "blocked").c_str());
    EXPECT_FALSE(SaveCredentials(L"222222222", L"new secret"));
  }
  EXPECT_EQ(card.Read("pass.ini"), old);

  // The card's folder is gone altogether.
  TempDir gone;
  ScopedCurrentDir inside(gone.path());
  // Removes the working directory while it is current; both saving and reading then report false.
  fs::remove(gone.path());
  EXPECT_FALSE(SaveCredentials(L"222222222", L"new"));
  std::wstring serial, password;
  EXPECT_FALSE(ReadSavedCredentials(serial, password));
}
