/*
 * Converts the settings record to and from its 280-byte file form, field by field at the offsets
 * the header asserts. It also derives the file checksum from those bytes, builds the defaults, and
 * moves 8-bit text fields to and from wide strings. The hash encodes the record itself, so a
 * record decoded from bytes hashes exactly those bytes, and the writer's checksum matches the one
 * the reader computes.
 */
#include "wifi/WiFiSettingsRecord.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte i takes bits 8i to 8i+7, so 0xC0A8010A is written as 0A 01 A8 C0.
void PutLE32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLE32(const std::uint8_t* in) {
  return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
         static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

// Copies all 64 bytes, so any bytes after the zero byte are written and hashed as they stand.
void PutText(std::uint8_t* out, const WiFiText& text) { std::memcpy(out, text.data(), text.size()); }

WiFiText ReadText(const std::uint8_t* in) {
  WiFiText text;
  std::memcpy(text.data(), in, text.size());
  return text;
}

std::size_t TextLength(const WiFiText& field) {
  return static_cast<std::size_t>(std::find(field.begin(), field.end(), 0) - field.begin());
}

}  // namespace

WiFiSettingsBytes EncodeWiFiSettings(const WiFiSettingsRecord& r) {
  // The ten fields cover offsets 0 to 280 without gaps, so every zeroed byte is then overwritten.
  WiFiSettingsBytes b{};
  PutLE32(&b[0], static_cast<std::uint32_t>(r.operationMode));
  PutText(&b[4], r.standaloneSsid);
  PutText(&b[68], r.standalonePassword);
  PutLE32(&b[132], static_cast<std::uint32_t>(r.standaloneSecurity));
  PutText(&b[136], r.clientSsid);
  PutText(&b[200], r.clientPassword);
  PutLE32(&b[264], static_cast<std::uint32_t>(r.clientSecurity));
  PutLE32(&b[268], static_cast<std::uint32_t>(r.clientIpMode));
  PutLE32(&b[272], r.clientIpAddress);
  PutLE32(&b[276], r.reserved);
  return b;
}

WiFiSettingsRecord DecodeWiFiSettings(const WiFiSettingsBytes& b) {
  WiFiSettingsRecord r{};
  r.operationMode = static_cast<std::int32_t>(GetLE32(&b[0]));
  r.standaloneSsid = ReadText(&b[4]);
  r.standalonePassword = ReadText(&b[68]);
  r.standaloneSecurity = static_cast<std::int32_t>(GetLE32(&b[132]));
  r.clientSsid = ReadText(&b[136]);
  r.clientPassword = ReadText(&b[200]);
  r.clientSecurity = static_cast<std::int32_t>(GetLE32(&b[264]));
  r.clientIpMode = static_cast<std::int32_t>(GetLE32(&b[268]));
  r.clientIpAddress = GetLE32(&b[272]);
  r.reserved = GetLE32(&b[276]);
  return r;
}

std::uint32_t WiFiSettingsHash(const WiFiSettingsRecord& record) {
  std::uint32_t h = 5381;
  for (std::uint8_t byte : EncodeWiFiSettings(record)) h = h * 33 + byte;
  return h;
}

void SetDefaultWiFiSettings(WiFiSettingsRecord& record, std::string_view serialText) {
  record = WiFiSettingsRecord{};
  // The serial text ends at its first zero byte, or at its end when it has none (find gives npos).
  // Serial "12345" gives the 11-byte SSID "QMR-X-12345", followed by the zero bytes left by the
  // reset.
  const std::string ssid = "QMR-X-" + std::string(serialText.substr(0, serialText.find('\0')));
  // An SSID longer than 64 bytes is cut to 64, leaving no zero byte.
  const std::size_t n = std::min(ssid.size(), kWiFiTextSize);
  std::memcpy(record.standaloneSsid.data(), ssid.data(), n);
}

std::wstring WiFiTextToWide(const WiFiText& field) {
  const std::size_t n = TextLength(field);
  std::wstring text(n, L'\0');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<wchar_t>(field[i]);
  return text;
}

bool FitsWiFiText(std::wstring_view text) {
  // Characters past the 64th are not checked, since StoreWiFiText drops them.
  text = text.substr(0, kWiFiTextSize);
  return std::all_of(text.begin(), text.end(),
                     [](wchar_t c) { return static_cast<std::uint32_t>(c) <= 0xFF; });
}

bool StoreWiFiText(WiFiText& field, std::wstring_view text) {
  if (!FitsWiFiText(text)) return false;
  text = text.substr(0, kWiFiTextSize);
  for (std::size_t i = 0; i < text.size(); ++i) field[i] = static_cast<std::uint8_t>(text[i]);
  // At exactly 64 characters the field is full and gets no zero byte.
  if (text.size() < kWiFiTextSize) field[text.size()] = 0;
  return true;
}

void CutWiFiTextAtLineBreak(WiFiText& field) {
  // The second search uses the length left by the first cut. "ab\ncd\r" loses the CR at 5, giving
  // "ab\ncd", then loses the LF at 2, giving "ab".
  for (std::uint8_t stop : {std::uint8_t{'\r'}, std::uint8_t{'\n'}}) {
    const auto end = field.begin() + static_cast<std::ptrdiff_t>(TextLength(field));
    const auto at = std::find(field.begin(), end, stop);
    if (at != end) *at = 0;
  }
}

std::string WiFiSerialText(std::wstring_view serial) {
  serial = serial.substr(0, kWiFiSerialChars);
  std::string text(serial.size(), '\0');
  for (std::size_t i = 0; i < serial.size(); ++i) {
    const auto c = static_cast<std::uint32_t>(serial[i]);
    text[i] = c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return text;
}
