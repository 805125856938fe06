#pragma once
// The proxy sources of a desktop without WinHTTP: the user's settings are what the desktop's proxy
// resolver (GIO: the GNOME proxy settings, libproxy, environment) names for the update server's root
// URL, handed over as a fixed proxy. The machine-wide default and the stored WinHTTP setting have no
// stand-in and report nothing.
//
// Threading: used on the discovering task's thread; the resolver call blocks while it consults a
// configuration script.
#include <string>

#include "net/IProxySources.h"

class GioProxySource : public IProxySources {
 public:
  // rootUrl: the URL the resolver is asked about, in UTF-8.
  explicit GioProxySource(std::string rootUrl);

  // The first proxy the resolver gives for the root URL; none ("direct://") gives an empty proxy.
  std::optional<UserProxySettings> UserSettings() override;
  std::wstring ProxyForUrl(const std::wstring& url, const AutoProxyLookup& lookup) override;
  std::wstring DefaultProxy() override;
  bool IsWow64() override;
  std::optional<RegistryValue> WinHttpSettings(bool wow64) override;

 private:
  std::string m_rootUrl;
};
