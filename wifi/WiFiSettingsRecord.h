#pragma once
// The tool's WiFi configuration as one 280-byte record: both modes' settings, with 8-bit texts and
// 32-bit little-endian integers. The in-memory struct has the file's layout; the file's bytes are still
// produced and read by EncodeWiFiSettings/DecodeWiFiSettings, so the byte order is the same on every
// host.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

inline constexpr std::size_t kWiFiSettingsRecordSize = 280;
inline constexpr std::size_t kWiFiTextSize = 64;

// One byte per character (U+0000 to U+00FF), no code page. A text shorter than 64 characters ends with
// a zero byte; the bytes after it carry no meaning and may hold the rest of an earlier value. A text of
// 64 characters fills the field with no zero byte.
using WiFiText = std::array<std::uint8_t, kWiFiTextSize>;

enum WiFiOperationMode : std::int32_t { kWiFiStandalone = 0, kWiFiClient = 1 };
enum WiFiSecurity : std::int32_t { kWiFiSecurityNone = 0, kWiFiSecurityWpa = 1, kWiFiSecurityWpa2 = 2 };
enum WiFiIpMode : std::int32_t { kWiFiIpAutomatic = 0, kWiFiIpManual = 1 };

// No field's value is checked when read: a mode, security or IP mode outside the named values is kept
// as it came.
struct WiFiSettingsRecord {
  std::int32_t operationMode;
  WiFiText standaloneSsid;
  WiFiText standalonePassword;
  std::int32_t standaloneSecurity;
  WiFiText clientSsid;
  WiFiText clientPassword;
  std::int32_t clientSecurity;
  std::int32_t clientIpMode;
  // a.b.c.d as a·2^24 + b·2^16 + c·2^8 + d; the file's first byte of the field is d.
  std::uint32_t clientIpAddress;
  // Kept as read; 0 in a new record.
  std::uint32_t reserved;
};

static_assert(std::is_standard_layout_v<WiFiSettingsRecord> && std::is_trivially_copyable_v<WiFiSettingsRecord>);
static_assert(sizeof(WiFiSettingsRecord) == kWiFiSettingsRecordSize);
static_assert(offsetof(WiFiSettingsRecord, operationMode) == 0);
static_assert(offsetof(WiFiSettingsRecord, standaloneSsid) == 4);
static_assert(offsetof(WiFiSettingsRecord, standalonePassword) == 68);
static_assert(offsetof(WiFiSettingsRecord, standaloneSecurity) == 132);
static_assert(offsetof(WiFiSettingsRecord, clientSsid) == 136);
static_assert(offsetof(WiFiSettingsRecord, clientPassword) == 200);
static_assert(offsetof(WiFiSettingsRecord, clientSecurity) == 264);
static_assert(offsetof(WiFiSettingsRecord, clientIpMode) == 268);
static_assert(offsetof(WiFiSettingsRecord, clientIpAddress) == 272);
static_assert(offsetof(WiFiSettingsRecord, reserved) == 276);

using WiFiSettingsBytes = std::array<std::uint8_t, kWiFiSettingsRecordSize>;

WiFiSettingsBytes EncodeWiFiSettings(const WiFiSettingsRecord& record);
WiFiSettingsRecord DecodeWiFiSettings(const WiFiSettingsBytes& bytes);

// Bernstein's hash (DJB2) over the record's 280 file bytes: h = 5381, then h = h * 33 + byte, modulo
// 2^32. The record of 280 zero bytes hashes to 0x6B3F5405.
std::uint32_t WiFiSettingsHash(const WiFiSettingsRecord& record);

// Every byte 0 (standalone mode, security none, automatic IP, address 0, empty texts), then the
// standalone SSID "QMR-X-" followed by the serial text.
void SetDefaultWiFiSettings(WiFiSettingsRecord& record, std::string_view serialText);

// The field's text: up to its first zero byte, or all 64 bytes when it has none.
std::wstring WiFiTextToWide(const WiFiText& field);
// Whether the first 64 characters of `text` (the part a field keeps) fit 8-bit characters.
bool FitsWiFiText(std::wstring_view text);
// Stores the first 64 characters of `text`, ended by a zero byte when shorter; the bytes after that
// zero byte are left as they were. Returns false, and leaves the field exactly as it was, when one of
// those characters is above U+00FF: a field never holds part of one value and part of another.
bool StoreWiFiText(WiFiText& field, std::wstring_view text);
// Ends the text at its first carriage return, then at its first line feed, searching only the text
// itself (up to its zero byte, within the 64 bytes).
void CutWiFiTextAtLineBreak(WiFiText& field);

// The serial text for the default SSID: the first 20 characters of the serial number as 8-bit
// characters. A character above U+00FF cannot be held and becomes '?'.
inline constexpr std::size_t kWiFiSerialChars = 20;
std::string WiFiSerialText(std::wstring_view serial);
