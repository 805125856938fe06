#pragma once
// The four places the PC's proxy setting can come from, in the order DiscoverProxy asks them. On
// Windows they are WinHTTP and the registry; elsewhere a platform stands in for those it has and
// reports nothing for the others. Tests put fakes here.
//
// Threading: an object is used on the thread of the task that discovers the proxy, and only there.
#include <optional>
#include <string>
#include <vector>

// The user's Internet settings (WinHttpGetIEProxyConfigForCurrentUser).
struct UserProxySettings {
  bool autoDetect = false;
  std::wstring autoConfigUrl;  // empty when no configuration script is set
  std::wstring proxy;          // empty when no fixed proxy is set
  std::wstring proxyBypass;    // never used for the decision
};

// How an automatic lookup looks for the proxy of a URL (WinHttpGetProxyForUrl).
struct AutoProxyLookup {
  // true: automatic detection through DHCP and DNS; false: the configuration script at configUrl.
  bool autoDetect = false;
  std::wstring configUrl;
};

// The stored WinHTTP setting ("WinHttpSettings" under HKLM\...\Internet Settings\Connections).
struct RegistryValue {
  bool isBinary = false;  // of type REG_BINARY
  std::vector<unsigned char> bytes;
};

class IProxySources {
 public:
  virtual ~IProxySources() = default;

  // The user's settings; none when they cannot be read.
  virtual std::optional<UserProxySettings> UserSettings() = 0;
  // The proxy that an automatic lookup names for url; empty when no session can be opened, the
  // lookup fails or it names no proxy. Automatic logon stays off.
  virtual std::wstring ProxyForUrl(const std::wstring& url, const AutoProxyLookup& lookup) = 0;
  // The machine-wide default proxy (WinHttpGetDefaultProxyConfiguration); empty when none.
  virtual std::wstring DefaultProxy() = 0;
  // Whether the process is a 32-bit process on 64-bit Windows.
  virtual bool IsWow64() = 0;
  // The stored WinHTTP setting, read from the 64-bit view of the registry when wow64 is set; none
  // when the key cannot be opened or the value cannot be read.
  virtual std::optional<RegistryValue> WinHttpSettings(bool wow64) = 0;
};
