/*
 * Picks the PC's proxy by asking each source in turn and keeping the first non-empty text: the
 * user's fixed proxy or the automatic lookup it enables, then the machine-wide default, then the
 * stored WinHTTP setting parsed from its raw registry bytes. Each public function has a form that
 * takes an IProxySources and does the work, and a form that builds this platform's sources for the
 * server's root URL and forwards to it.
 */
#include "net/ProxyDiscovery.h"

#include <cstddef>
#include <cstdint>

#include "net/ServerUrl.h"
#include "platform/os/GioProxySource.h"

namespace {

// Layout of the stored setting: structure mark, a zero word, flags, proxy length, then the text.
constexpr std::size_t kHeaderBytes = 16;
// A value shorter than this is refused before any word is read, so the four header words at
// offsets 0 to 12 are always in range.
constexpr std::size_t kMinValueBytes = 20;
constexpr std::uint32_t kProxySetFlag = 2;
constexpr std::uint32_t kMaxProxyLength = 1023;

// Reads four bytes as a little-endian 32-bit word, so bytes 02 00 00 00 give 2; the caller must
// already have checked that offset + 4 fits.
std::uint32_t WordAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[offset + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

GioProxySource PlatformSources() { return GioProxySource(ServerBaseUrlUtf8() + "/"); }

}  // namespace

bool DiscoverProxy(std::wstring& out, IProxySources& sources) {
  std::wstring result;

  if (auto user = sources.UserSettings()) {
    if (!user->proxy.empty()) {
      result = user->proxy;
    } else if (user->autoDetect || !user->autoConfigUrl.empty()) {
      // With both set, only detection is tried.
      AutoProxyLookup lookup;
      lookup.autoDetect = user->autoDetect;
      if (!lookup.autoDetect) lookup.configUrl = user->autoConfigUrl;
      result = sources.ProxyForUrl(ServerUrl(L"/"), lookup);
    }
  }
  // Also reached when the user's settings cannot be read or the automatic lookup named nothing.
  if (result.empty()) result = sources.DefaultProxy();
  if (result.empty()) {
    wchar_t buffer[1024];
    if (ReadWinHttpSettingsProxy(sources, buffer)) result = buffer;
  }

  if (result.empty()) return false;
  out = result;
  return true;
}

bool DiscoverProxy(std::wstring& out) {
  GioProxySource sources = PlatformSources();
  return DiscoverProxy(out, sources);
}

bool ParseWinHttpSettings(const RegistryValue& value, unsigned int expectedMark, wchar_t (&buffer)[1024]) {
  const auto& bytes = value.bytes;
  if (!value.isBinary || bytes.size() < kMinValueBytes) return false;
  if (WordAt(bytes, 0) != expectedMark || WordAt(bytes, 4) != 0) return false;
  if ((WordAt(bytes, 8) & kProxySetFlag) == 0) return false;
  const std::uint32_t length = WordAt(bytes, 12);
  // The length must leave room for the terminator in buffer, so at most 1023 characters, and must
  // lie within the value: 16 header bytes plus a length of 10 need at least 26 bytes.
  if (length > kMaxProxyLength || kHeaderBytes + length > bytes.size()) return false;

  for (std::uint32_t i = 0; i < length; ++i) buffer[i] = static_cast<wchar_t>(bytes[kHeaderBytes + i]);
  buffer[length] = L'\0';
  return true;
}

bool ReadWinHttpSettingsProxy(IProxySources& sources, wchar_t (&buffer)[1024]) {
  const bool wow64 = sources.IsWow64();
  const auto value = sources.WinHttpSettings(wow64);
  return value && ParseWinHttpSettings(*value, wow64 ? 40 : 24, buffer);
}

bool ReadWinHttpSettingsProxy(wchar_t (&buffer)[1024]) {
  GioProxySource sources = PlatformSources();
  return ReadWinHttpSettingsProxy(sources, buffer);
}
