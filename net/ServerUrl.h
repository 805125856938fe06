#pragma once
// The update server's base URL (scheme and host), a setting of the build shared by every endpoint.
#include <string>

// Base URL followed by the given path, for example ServerUrl(L"/script/update.php").
std::wstring ServerUrl(const std::wstring& path);
std::string ServerBaseUrlUtf8();

// In-process tests point the program at a server of their own; the shipped program never calls it.
void SetServerBaseUrlForTesting(const std::string& baseUrl);
