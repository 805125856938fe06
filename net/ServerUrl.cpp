#include "net/ServerUrl.h"

#include <mutex>

#include "BuildConfig.h"
#include "platform/os/TextConvert.h"

namespace {

// Read by workers, replaced only by tests between runs; the mutex keeps a read whole.
std::mutex g_baseMutex;

std::string& BaseUrl() {
  static std::string base = KORU_SERVER_URL;
  return base;
}

}  // namespace

std::string ServerBaseUrlUtf8() {
  std::lock_guard lock(g_baseMutex);
  return BaseUrl();
}

std::wstring ServerUrl(const std::wstring& path) { return Utf8ToWide(ServerBaseUrlUtf8()) + path; }

void SetServerBaseUrlForTesting(const std::string& baseUrl) {
  std::lock_guard lock(g_baseMutex);
  BaseUrl() = baseUrl;
}
