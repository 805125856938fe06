#pragma once
// The tool's WiFi files on the card, named relative to the working directory (the card's root):
// "wifi/wifisettings.dat" holds one WiFiSettingsRecord followed by its checksum (284 bytes, anything
// after them is ignored); "wifi/mac.txt" holds the tool's MAC address. This program never creates the
// "wifi" folder: without it, reading finds no file and writing fails.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "wifi/WiFiSettingsRecord.h"

inline constexpr const char* kWiFiSettingsPath = "wifi/wifisettings.dat";
inline constexpr const char* kWiFiMacPath = "wifi/mac.txt";

struct WiFiFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open C stream that is closed exactly once, by whoever holds it last.
using WiFiFile = std::unique_ptr<std::FILE, WiFiFileCloser>;

enum WiFiReadResult : int {
  kWiFiReadOk = 0,
  kWiFiReadNoFile = -1,        // no file was given (it could not be opened)
  kWiFiReadShortRecord = -2,   // fewer than 280 bytes could be read
  kWiFiReadNoChecksum = -3,    // the 4 checksum bytes could not be read
  kWiFiReadBadChecksum = -4,   // the stored checksum differs from the computed one
};

// Reads the record and its checksum from a stream opened for binary reading, and closes it. On -2 the
// record's leading bytes are replaced by those that were read and the rest keeps its earlier value; on
// -3 and -4 the record holds the 280 bytes read.
int ReadWiFiSettings(WiFiFile file, WiFiSettingsRecord& record);

// Replaces "wifi/wifisettings.dat" with the record and its checksum. The bytes go to a temporary file
// in "wifi" that is renamed over the settings file only once complete, so a save that fails (missing
// folder, write-protected or full card) leaves the previous file as it was. Temporary files that an
// earlier, interrupted save left there are removed first. Returns false on failure.
bool WriteWiFiSettings(const WiFiSettingsRecord& record);

// Loads "wifi/wifisettings.dat" into the record. When the file cannot be opened, the record gets the
// defaults for `serialText`. When it can, a failed read also gives the defaults, and then each of the
// four texts is cut at its first carriage return and line feed. Returns ReadWiFiSettings's result, or
// -1 without a file; nothing is reported to the user.
int LoadWiFiSettings(WiFiSettingsRecord& record, std::string_view serialText);

// The first line of "wifi/mac.txt" (at most 19 bytes, without its line break), each byte read as the
// character of the same value; nothing when the file is missing or that line is empty.
std::optional<std::string> ReadWiFiMacAddress();
