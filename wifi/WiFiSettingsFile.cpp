#include "wifi/WiFiSettingsFile.h"

#include <cstring>

#include "platform/os/FileSystem.h"

namespace {

constexpr std::size_t kChecksumSize = 4;
constexpr std::size_t kMacLineLimit = 19;

}  // namespace

int ReadWiFiSettings(WiFiFile file, WiFiSettingsRecord& record) {
  if (!file) return kWiFiReadNoFile;
  WiFiSettingsBytes bytes = EncodeWiFiSettings(record);
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  record = DecodeWiFiSettings(bytes);
  if (got < bytes.size()) return kWiFiReadShortRecord;
  std::uint8_t stored[kChecksumSize];
  if (std::fread(stored, 1, kChecksumSize, file.get()) < kChecksumSize) return kWiFiReadNoChecksum;
  const std::uint32_t checksum = static_cast<std::uint32_t>(stored[0]) | static_cast<std::uint32_t>(stored[1]) << 8 |
                                 static_cast<std::uint32_t>(stored[2]) << 16 | static_cast<std::uint32_t>(stored[3]) << 24;
  return checksum == WiFiSettingsHash(record) ? kWiFiReadOk : kWiFiReadBadChecksum;
}

bool WriteWiFiSettings(const WiFiSettingsRecord& record) {
  const WiFiSettingsBytes bytes = EncodeWiFiSettings(record);
  const std::uint32_t checksum = WiFiSettingsHash(record);
  std::string content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (int i = 0; i < 4; ++i) content.push_back(static_cast<char>(checksum >> (8 * i)));
  // A save that was killed halfway left its temporary file in the tool's folder; nothing else clears it.
  RemoveStaleTemporaryFiles(kWiFiSettingsPath);
  return WriteFileAtomically(kWiFiSettingsPath, content);
}

int LoadWiFiSettings(WiFiSettingsRecord& record, std::string_view serialText) {
  WiFiFile file(std::fopen(kWiFiSettingsPath, "rb"));
  if (!file) {
    SetDefaultWiFiSettings(record, serialText);
    return kWiFiReadNoFile;
  }
  const int result = ReadWiFiSettings(std::move(file), record);
  if (result != kWiFiReadOk) SetDefaultWiFiSettings(record, serialText);
  for (WiFiText* text : {&record.standaloneSsid, &record.standalonePassword, &record.clientSsid, &record.clientPassword})
    CutWiFiTextAtLineBreak(*text);
  return result;
}

std::optional<std::string> ReadWiFiMacAddress() {
  WiFiFile file(std::fopen(kWiFiMacPath, "r"));
  if (!file) return std::nullopt;
  // The first line as a C string of at most 19 bytes: it ends at a line feed, a zero byte or the limit.
  std::string line;
  for (int c; line.size() < kMacLineLimit && (c = std::fgetc(file.get())) != EOF;) {
    if (c == '\n' || c == '\0') break;
    line.push_back(static_cast<char>(c));
  }
  // The tool may end its lines with CR LF, which a text stream on this platform does not fold.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return std::nullopt;
  return line;
}
