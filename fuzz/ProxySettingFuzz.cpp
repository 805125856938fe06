// The stored WinHTTP proxy setting: ParseWinHttpSettings, reached directly, through
// ReadWinHttpSettingsProxy and through DiscoverProxy over sources that offer nothing else.
//
// Input: one byte of flags (bit 0: the value is REG_BINARY, bit 1: the process runs under WOW64), then
// the registry value's bytes.
//
// Beyond "no crash": the value is used exactly when every rule of its layout holds (type, at least 20
// bytes, the structure mark for the process, a zero second word, the proxy flag, a length below 1024
// that stays within the value); the proxy text is then its bytes widened one by one and terminated;
// the three ways in agree, and DiscoverProxy reports a proxy only when the text is not empty.
#include <algorithm>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "net/ProxyDiscovery.h"

namespace {

std::uint32_t Word(const std::vector<unsigned char>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
         std::uint32_t{bytes[at + 3]} << 24;
}

class RegistryOnlySources : public IProxySources {
 public:
  RegistryOnlySources(RegistryValue value, bool wow64) : m_value(std::move(value)), m_wow64(wow64) {}
  std::optional<UserProxySettings> UserSettings() override { return std::nullopt; }
  std::wstring ProxyForUrl(const std::wstring&, const AutoProxyLookup&) override { return {}; }
  std::wstring DefaultProxy() override { return {}; }
  bool IsWow64() override { return m_wow64; }
  std::optional<RegistryValue> WinHttpSettings(bool wow64) override {
    FUZZ_CHECK(wow64 == m_wow64, "the registry view follows the process's WOW64 state");
    return m_value;
  }

 private:
  RegistryValue m_value;
  bool m_wow64;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  RegistryValue value;
  value.isBinary = (data[0] & 1) != 0;
  const bool wow64 = (data[0] & 2) != 0;
  value.bytes.assign(data + 1, data + size);
  const auto& bytes = value.bytes;

  bool usable = value.isBinary && bytes.size() >= 20 && Word(bytes, 0) == (wow64 ? 40u : 24u) && Word(bytes, 4) == 0 &&
                (Word(bytes, 8) & 2) != 0;
  std::uint32_t length = usable ? Word(bytes, 12) : 0;
  usable = usable && length < 1024 && 16 + std::size_t{length} <= bytes.size();

  wchar_t direct[1024];
  std::fill(std::begin(direct), std::end(direct), L'\x2603');
  const bool parsed = ParseWinHttpSettings(value, wow64 ? 40 : 24, direct);
  FUZZ_CHECK(parsed == usable, "the value was " + std::string(parsed ? "used" : "refused") + " against its layout");
  if (parsed) {
    for (std::uint32_t i = 0; i < length; ++i)
      FUZZ_CHECK(direct[i] == static_cast<wchar_t>(bytes[16 + i]), "proxy character " + std::to_string(i));
    FUZZ_CHECK(direct[length] == L'\0', "the proxy text is terminated");
  }

  RegistryOnlySources sources(value, wow64);
  wchar_t read[1024];
  const bool readOk = ReadWinHttpSettingsProxy(sources, read);
  FUZZ_CHECK(readOk == parsed, "ReadWinHttpSettingsProxy and the parser disagree");
  if (readOk) FUZZ_CHECK(std::wstring(read) == std::wstring(direct), "ReadWinHttpSettingsProxy's text");

  std::wstring discovered = L"untouched";
  const bool found = DiscoverProxy(discovered, sources);
  // A text with a NUL byte ends there, as the terminated buffer does on its way to the proxy option.
  const std::wstring text = parsed ? std::wstring(direct) : std::wstring();
  FUZZ_CHECK(found == !text.empty(), "DiscoverProxy reports a proxy exactly when the setting names one");
  FUZZ_CHECK(discovered == (found ? text : L"untouched"), "DiscoverProxy's text");
  return 0;
}
