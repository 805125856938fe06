// The "pass.ini" reader: ReadSavedCredentials on a fuzzed file in a scratch card folder, with a user key
// of the target's own (a fixed one, so that committed inputs hold passwords protected with it).
//
// Beyond "no crash": a field changes exactly when its own line (the first for the serial number, the
// second for the password, lines ending at LF) begins with its key; the serial number is at most 9
// characters and never holds the line's LF; the password is at most 19 characters; a protected-looking
// value that cannot be turned back gives an empty password, never the protected text; what was read,
// saved with SaveCredentials and read again, comes back the same.
#include <sys/stat.h>

#include <algorithm>

#include "app/SavedCredentials.h"
#include "fuzz/FuzzSupport.h"
#include "platform/os/DataProtection.h"
#include "platform/os/TextConvert.h"

namespace {

const std::wstring kUnsetSerial = L"<serial untouched>";
const std::wstring kUnsetPassword = L"<password untouched>";

// The user key: 32 bytes 0x00..0x1F. fuzz/README.md tells how the committed inputs were protected.
void InstallFixedUserKey(const std::filesystem::path& config) {
  const auto folder = config / "koru-7";
  std::filesystem::create_directories(folder);
  ::chmod(folder.c_str(), 0700);
  std::string key;
  for (int i = 0; i < 32; ++i) key.push_back(static_cast<char>(i));
  koru::fuzz::WriteWholeFile(folder / "protection.key", key);
  ::chmod((folder / "protection.key").c_str(), 0600);
}

struct Line {
  std::string_view bytes;  // up to and including its LF, if it has one
  bool present = false;
};

Line NextLine(std::string_view& rest) {
  if (rest.empty()) return {};
  const std::size_t lf = rest.find('\n');
  const std::size_t end = lf == std::string_view::npos ? rest.size() : lf + 1;
  Line line{rest.substr(0, end), true};
  rest.remove_prefix(end);
  return line;
}

// The value behind the key as a text-mode read gives it: CR LF folded to LF, then at most two trailing
// CR or LF removed.
std::string ValueOf(std::string_view line, std::size_t keyLength) {
  std::string value(line.substr(keyLength));
  if (value.ends_with("\r\n")) value.erase(value.size() - 2, 1);
  for (int i = 0; i < 2 && !value.empty() && (value.back() == '\r' || value.back() == '\n'); ++i) value.pop_back();
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto config = koru::fuzz::ScratchRoot() / "config";
  InstallFixedUserKey(config);
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  koru::fuzz::EnterScratchFolder("card");
  const std::string_view file = koru::fuzz::AsText(data, size);
  koru::fuzz::WriteWholeFile(kSavedCredentialsFileName, file);

  std::wstring serial = kUnsetSerial;
  std::wstring password = kUnsetPassword;
  FUZZ_CHECK(ReadSavedCredentials(serial, password), "pass.ini is there but was not read");

  std::string_view rest = file;
  const Line first = NextLine(rest);
  const Line second = NextLine(rest);
  const bool serialLine = first.present && first.bytes.starts_with("serial=");
  const bool passwordLine = second.present && second.bytes.starts_with("pass=");
  FUZZ_CHECK((serial != kUnsetSerial) == serialLine, "the serial number changes exactly when line 1 has its key");
  FUZZ_CHECK((password != kUnsetPassword) == passwordLine, "the password changes exactly when line 2 has its key");

  if (serialLine) {
    FUZZ_CHECK(serial.size() <= 9, "serial number of " + std::to_string(serial.size()) + " characters");
    FUZZ_CHECK(serial.find(L'\n') == std::wstring::npos, "the line end became part of the serial number");
  }
  if (passwordLine) {
    FUZZ_CHECK(password.size() <= 19, "password of " + std::to_string(password.size()) + " characters");
    // Beyond 4096 bytes a line is looked at only in part; what that part gives is the reader's choice.
    if (second.bytes.size() <= 4096) {
      const std::string value = ValueOf(second.bytes, 5);
      if (IsProtectedText(value)) {
        const std::optional<std::string> plain = UnprotectText(value);
        std::wstring expected = plain ? Utf8ToWide(*plain) : std::wstring();
        if (expected.size() > 19) expected.resize(19);
        FUZZ_CHECK(password == expected, "protected value " + koru::fuzz::Printable(value) +
                                             (plain ? " read wrongly" : " that cannot be turned back was not emptied"));
      }
    }
  }

  // What was read survives a save and a second read.
  if (serialLine && passwordLine) {
    FUZZ_CHECK(SaveCredentials(serial, password), "pass.ini could not be saved in the scratch card");
    std::wstring serialAgain = kUnsetSerial;
    std::wstring passwordAgain = kUnsetPassword;
    FUZZ_CHECK(ReadSavedCredentials(serialAgain, passwordAgain), "the saved pass.ini cannot be read");
    FUZZ_CHECK(passwordAgain == password, "the password does not survive a save");
    // Only the line end is removed from what the 9 bytes take, so a serial number that fits them
    // comes back, unless it ends in CR or LF characters of its own.
    if (WideToUtf8(serial).size() <= 9 && serial.find_first_of(L"\r\n") == std::wstring::npos)
      FUZZ_CHECK(serialAgain == serial, "the serial number does not survive a save");
  }
  return 0;
}
