#include "app/SavedCredentials.h"

#include <fstream>
#include <optional>
#include <string_view>

#include "platform/os/DataProtection.h"
#include "platform/os/FileSystem.h"
#include "platform/os/TextConvert.h"

namespace {

constexpr std::string_view kSerialKey = "serial=";
constexpr std::string_view kPasswordKey = "pass=";
constexpr std::size_t kSerialBytes = 9;
constexpr std::size_t kSerialChars = 9;
constexpr std::size_t kPasswordChars = 19;
// A written line, key and CR LF included, before the text-mode write adds its CR.
constexpr std::size_t kMaxLineBytes = 99;
// Far beyond any line the writer makes (a protected password of a few hundred characters); what lies
// past it cannot be a value the reader would take.
constexpr std::size_t kMaxLineKept = 4096;

// The next line as a text-mode read delivers it: up to and including its LF, with a CR LF ending
// turned into LF. A line longer than kMaxLineKept keeps only its start; the rest is skipped, so that it
// is never taken for the next line. False at the end of the file with nothing read.
bool ReadLine(std::streambuf& in, std::string& line) {
  line.clear();
  bool any = false;
  for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
    any = true;
    if (line.size() < kMaxLineKept) line += static_cast<char>(c);
    if (c == '\n') break;
  }
  if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.erase(line.size() - 2, 1);
  return any;
}

void RemoveLineEnd(std::string& value) {
  for (int i = 0; i < 2 && !value.empty() && (value.back() == '\r' || value.back() == '\n'); ++i)
    value.pop_back();
}

std::wstring ToWide(std::string_view utf8, std::size_t maxChars) {
  std::wstring wide = Utf8ToWide(utf8);
  if (wide.size() > maxChars) wide.resize(maxChars);
  return wide;
}

// The longest start of `utf8` (valid UTF-8) of at most `maxBytes` bytes that ends on a character
// boundary.
std::string_view CutAtCharacter(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8;
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return utf8.substr(0, end);
}

}  // namespace

bool ReadSavedCredentials(std::wstring& serial, std::wstring& password) {
  std::ifstream file(kSavedCredentialsFileName, std::ios::binary);
  if (!file) return false;
  std::streambuf& in = *file.rdbuf();
  std::string line;

  if (ReadLine(in, line) && line.starts_with(kSerialKey)) {
    std::string value = line.substr(kSerialKey.size(), kSerialBytes);
    RemoveLineEnd(value);
    serial = ToWide(value, kSerialChars);
  }

  if (ReadLine(in, line) && line.starts_with(kPasswordKey)) {
    std::string value = line.substr(kPasswordKey.size());
    RemoveLineEnd(value);
    if (IsProtectedText(value)) {
      std::optional<std::string> plain = UnprotectText(value);
      password = plain ? ToWide(*plain, kPasswordChars) : std::wstring();
    } else {
      password = ToWide(value, kPasswordChars);
    }
  }
  return true;
}

bool SaveCredentials(const std::wstring& serial, const std::wstring& password) noexcept {
  try {
    std::optional<std::string> protectedPassword = ProtectText(WideToUtf8(password));
    // Never fall back to the readable password: keeping the old file is the lesser harm.
    if (!protectedPassword) return false;

    const std::size_t maxSerialBytes = kMaxLineBytes - kSerialKey.size() - 2;
    std::string content(kSerialKey);
    content += CutAtCharacter(WideToUtf8(serial), maxSerialBytes);
    content += "\r\r\n";
    content += kPasswordKey;
    content += *protectedPassword;
    content += "\r\r\n";
    return WriteFileAtomically(kSavedCredentialsFileName, content);
  } catch (...) {
    return false;
  }
}
