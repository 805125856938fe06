// The WiFi files of the card: ReadWiFiSettings and LoadWiFiSettings on a fuzzed
// "wifi/wifisettings.dat", and ReadWiFiMacAddress on the same bytes as "wifi/mac.txt", in a scratch
// card folder.
//
// Beyond "no crash": each result code as documented (-2 with only the bytes read replacing the
// record's start, -3 and -4 with the 280 bytes read, 0 exactly when the stored DJB2 checksum is right);
// a valid record saved again gives the same 284 bytes; a load that fails gives the defaults; loaded
// texts hold no CR or LF; the MAC address is the first line, at most 19 bytes, without its line end.
#include <algorithm>
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "wifi/WiFiSettingsFile.h"

namespace {

using koru::fuzz::Printable;

constexpr std::size_t kRecord = kWiFiSettingsRecordSize;
constexpr std::string_view kSerialText = "123456789";

// What the record held before the read: a pattern no read can produce by chance.
WiFiSettingsBytes Pattern() {
  WiFiSettingsBytes bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0xA5 ^ i);
  return bytes;
}

std::uint32_t Djb2(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t h = 5381;
  for (std::size_t i = 0; i < size; ++i) h = h * 33 + bytes[i];
  return h;
}

std::size_t TextLength(const WiFiText& text) {
  return static_cast<std::size_t>(std::find(text.begin(), text.end(), 0) - text.begin());
}

void CheckRead(const std::uint8_t* data, std::size_t size) {
  WiFiSettingsRecord record = DecodeWiFiSettings(Pattern());
  const int result = ReadWiFiSettings(WiFiFile(std::fopen(kWiFiSettingsPath, "rb")), record);
  const WiFiSettingsBytes after = EncodeWiFiSettings(record);
  const std::string what = "result " + std::to_string(result) + " for " + std::to_string(size) + " bytes";

  if (size < kRecord) {
    FUZZ_CHECK(result == kWiFiReadShortRecord, what);
    const WiFiSettingsBytes pattern = Pattern();
    FUZZ_CHECK(std::memcmp(after.data(), data, size) == 0, what + ": the bytes read replace the record's start");
    FUZZ_CHECK(std::memcmp(after.data() + size, pattern.data() + size, kRecord - size) == 0,
               what + ": the rest keeps its earlier value");
    return;
  }
  FUZZ_CHECK(std::memcmp(after.data(), data, kRecord) == 0, what + ": the record holds the 280 bytes read");
  if (size < kRecord + 4) {
    FUZZ_CHECK(result == kWiFiReadNoChecksum, what);
    return;
  }
  std::uint32_t stored = 0;
  for (int i = 3; i >= 0; --i) stored = stored << 8 | data[kRecord + static_cast<std::size_t>(i)];
  const bool good = stored == Djb2(data, kRecord);
  FUZZ_CHECK(result == (good ? kWiFiReadOk : kWiFiReadBadChecksum), what);
  if (good) {
    // A record that was read whole saves as the same bytes, checksum included.
    FUZZ_CHECK(WriteWiFiSettings(record), "a valid record could not be saved");
    const std::string saved = koru::fuzz::ReadWholeFile(kWiFiSettingsPath);
    FUZZ_CHECK(saved == koru::fuzz::AsText(data, kRecord + 4), "saved again as " + Printable(saved));
  }
}

void CheckLoad(const std::uint8_t* data) {
  WiFiSettingsRecord record = DecodeWiFiSettings(Pattern());
  const int result = LoadWiFiSettings(record, kSerialText);
  FUZZ_CHECK(result <= kWiFiReadOk && result >= kWiFiReadBadChecksum, "load result " + std::to_string(result));
  if (result != kWiFiReadOk) {
    WiFiSettingsRecord defaults;
    SetDefaultWiFiSettings(defaults, kSerialText);
    CutWiFiTextAtLineBreak(defaults.standaloneSsid);
    FUZZ_CHECK(EncodeWiFiSettings(record) == EncodeWiFiSettings(defaults), "a failed load gives the defaults");
  }
  for (const WiFiText* text : {&record.standaloneSsid, &record.standalonePassword, &record.clientSsid, &record.clientPassword}) {
    const auto end = text->begin() + static_cast<std::ptrdiff_t>(TextLength(*text));
    FUZZ_CHECK(std::find(text->begin(), end, '\r') == end && std::find(text->begin(), end, '\n') == end,
               "a loaded text holds a line break");
  }
  if (result == kWiFiReadOk) {
    // Only the texts may differ from the file: each is the file's text cut at a line break.
    WiFiSettingsBytes read;
    std::memcpy(read.data(), data, kRecord);
    const WiFiSettingsBytes loaded = EncodeWiFiSettings(record);
    for (std::size_t i = 0; i < kRecord; ++i)
      FUZZ_CHECK(loaded[i] == read[i] || (loaded[i] == 0 && (read[i] == '\r' || read[i] == '\n')),
                 "loaded byte " + std::to_string(i) + " differs from the file's");
  }
}

void CheckMacAddress(const std::uint8_t* data, std::size_t size) {
  const std::optional<std::string> mac = ReadWiFiMacAddress();
  std::string expected;
  for (std::size_t i = 0; i < size && expected.size() < 19 && data[i] != '\n' && data[i] != 0; ++i)
    expected.push_back(static_cast<char>(data[i]));
  if (!expected.empty() && expected.back() == '\r') expected.pop_back();
  if (expected.empty()) {
    FUZZ_CHECK(!mac, "a MAC address from an empty first line: " + Printable(mac.value_or("")));
  } else {
    FUZZ_CHECK(mac && *mac == expected, "MAC address " + Printable(mac.value_or("<none>")) + ", wanted " + Printable(expected));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  koru::fuzz::EnterScratchFolder("card");
  std::filesystem::create_directory("wifi");
  const std::string_view bytes = koru::fuzz::AsText(data, size);
  koru::fuzz::WriteWholeFile(kWiFiSettingsPath, bytes);
  CheckRead(data, size);
  koru::fuzz::WriteWholeFile(kWiFiSettingsPath, bytes);
  CheckLoad(data);
  koru::fuzz::WriteWholeFile(kWiFiMacPath, bytes);
  CheckMacAddress(data, size);
  return 0;
}
