/*
 * Asks GIO's default proxy resolver which proxy it would use for the root URL given at
 * construction, and reports the first answer as the user's fixed proxy. The remaining queries have
 * no GIO counterpart and return empty strings, false or nothing.
 */
#include "platform/os/GioProxySource.h"

#include <gio/gio.h>

#include <cstring>
#include <utility>

#include "platform/os/TextConvert.h"

GioProxySource::GioProxySource(std::string rootUrl) : m_rootUrl(std::move(rootUrl)) {}

std::optional<UserProxySettings> GioProxySource::UserSettings() {
  GProxyResolver* resolver = g_proxy_resolver_get_default();  // not owned
  if (!resolver) return std::nullopt;
  GError* error = nullptr;
  gchar** proxies = g_proxy_resolver_lookup(resolver, m_rootUrl.c_str(), nullptr, &error);
  // A failed lookup reports no settings at all, while a direct answer still reports settings, only
  // with an empty proxy.
  if (!proxies) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  UserProxySettings settings;
  // The resolver lists proxies to try in order; the first is the one the desktop means.
  if (proxies[0] && std::strcmp(proxies[0], "direct://") != 0) settings.proxy = Utf8ToWide(proxies[0]);
  g_strfreev(proxies);
  return settings;
}

std::wstring GioProxySource::ProxyForUrl(const std::wstring&, const AutoProxyLookup&) { return {}; }

std::wstring GioProxySource::DefaultProxy() { return {}; }

bool GioProxySource::IsWow64() { return false; }

std::optional<RegistryValue> GioProxySource::WinHttpSettings(bool) { return std::nullopt; }
