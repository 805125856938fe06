#pragma once
// Finds the proxy the PC is set up to use: the user's settings (fixed proxy, then automatic lookup
// for the update server's root URL), the machine-wide default, then the stored WinHTTP setting.
// Runs on the calling task's thread and may wait on the network during an automatic lookup.
#include <string>

#include "net/IProxySources.h"

// True with the first proxy text found stored in out, exactly as its source gave it; false with out
// untouched when no source names one.
bool DiscoverProxy(std::wstring& out, IProxySources& sources);
// The same over this platform's sources.
bool DiscoverProxy(std::wstring& out);

// The proxy text of the stored WinHTTP setting, widened byte by byte and terminated in buffer; false
// (buffer unspecified) when the value is missing or does not hold a usable proxy.
bool ReadWinHttpSettingsProxy(IProxySources& sources, wchar_t (&buffer)[1024]);
bool ReadWinHttpSettingsProxy(wchar_t (&buffer)[1024]);

// The check and extraction of the registry value's bytes; expectedMark is 40 under WOW64, 24
// otherwise.
bool ParseWinHttpSettings(const RegistryValue& value, unsigned int expectedMark, wchar_t (&buffer)[1024]);
