#include "net/CHttpClient.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/os/TextConvert.h"

CHttpClient* g_pUploadClient = nullptr;

namespace {

constexpr const char* kUserAgent = "qmr-updater/1.0";
// A transfer that makes no progress for this long fails like a broken one, so that a stalled server
// cannot keep a worker (and the window's disabled buttons) waiting forever.
constexpr long kDefaultStallSeconds = 60;
std::atomic<long> g_stallSeconds{kDefaultStallSeconds};
// The proxy text with its terminator must fit 1023 bytes.
constexpr std::size_t kMaxProxyBytes = 1022;

// libcurl's write callback: grows the reply to exactly its new size plus the zero byte behind it.
// Returning less than the chunk (a reply that cannot grow) makes curl_easy_perform fail.
size_t AppendReply(char* chunk, size_t size, size_t count, void* userdata) {
  auto* client = static_cast<CHttpClient*>(userdata);
  if (size != 0 && count > SIZE_MAX / size) return 0;
  const size_t n = size * count;
  if (n == 0) return 0;
  const size_t held = static_cast<size_t>(client->m_nSize);
  if (n > static_cast<size_t>(INT_MAX) - 1 - held) return 0;  // m_nSize would overflow

  auto* block = static_cast<unsigned char*>(std::realloc(client->m_pData, held + n + 1));
  if (!block) return 0;
  client->m_pData = block;
  std::memcpy(block + held, chunk, n);
  client->m_nSize = static_cast<int>(held + n);
  block[held + n] = 0;
  return n;
}

// A URL that does not fit m_szUrl is refused: the URL is cleared, so that the next Perform fails
// without sending anything rather than reaching the previous or a shortened address.
void StoreUrl(CHttpClient& client, std::string_view url) {
  if (url.empty() || url.size() >= sizeof client.m_szUrl || url.find('\0') != std::string_view::npos) {
    client.m_szUrl[0] = '\0';
    if (client.m_hCurl) curl_easy_setopt(client.m_hCurl, CURLOPT_URL, static_cast<char*>(nullptr));
    return;
  }
  std::memcpy(client.m_szUrl, url.data(), url.size());
  client.m_szUrl[url.size()] = '\0';
  if (client.m_hCurl) curl_easy_setopt(client.m_hCurl, CURLOPT_URL, client.m_szUrl);
}

}  // namespace

CHttpClient::CHttpClient() {
  curl_global_init(CURL_GLOBAL_ALL);
  m_hCurl = curl_easy_init();
  if (m_hCurl) {
    curl_easy_setopt(m_hCurl, CURLOPT_WRITEFUNCTION, &AppendReply);
    curl_easy_setopt(m_hCurl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_hCurl, CURLOPT_USERAGENT, kUserAgent);
    // The empty name turns the cookie engine on without reading a file; cookies live in the handle.
    curl_easy_setopt(m_hCurl, CURLOPT_COOKIEFILE, "");
    const long stall = g_stallSeconds.load();
    curl_easy_setopt(m_hCurl, CURLOPT_CONNECTTIMEOUT, stall);
    curl_easy_setopt(m_hCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_hCurl, CURLOPT_LOW_SPEED_TIME, stall);
  }
}

CHttpClient::~CHttpClient() {
  if (m_hCurl) curl_easy_cleanup(m_hCurl);
  curl_global_cleanup();
  FreeResponse();
  if (m_pFormFirst) curl_formfree(m_pFormFirst);
}

void CHttpClient::ResetPost() { m_strPost.clear(); }

void CHttpClient::AddPostField(const std::wstring& text) {
  if (!m_strPost.empty()) m_strPost += L'&';
  m_strPost += text;
}

void CHttpClient::AddHexField(const std::wstring& name, const unsigned char* bytes, int count) {
  static const wchar_t kDigits[] = L"0123456789ABCDEF";
  if (!m_strPost.empty()) m_strPost += L'&';
  m_strPost += name;
  m_strPost += L'=';
  if (!bytes) return;
  for (int i = 0; i < count; ++i) {
    m_strPost += kDigits[bytes[i] >> 4];
    m_strPost += kDigits[bytes[i] & 0x0F];
  }
}

int CHttpClient::AddFormPart(const char* name, CURLformoption option, const char* value) {
  if (!g_pUploadClient) return CURL_FORMADD_INCOMPLETE;
  return curl_formadd(&g_pUploadClient->m_pFormFirst, &g_pUploadClient->m_pFormLast,
                      CURLFORM_COPYNAME, name, option, value, CURLFORM_END);
}

void CHttpClient::SetProxy(const std::wstring& proxy) {
  const std::string text = WideToUtf8(proxy);
  if (text.empty() || text.size() > kMaxProxyBytes || !m_hCurl) return;
  curl_easy_setopt(m_hCurl, CURLOPT_PROXY, text.c_str());  // libcurl keeps its own copy
}

void CHttpClient::SetUrl(const std::wstring& url) { StoreUrl(*this, WideToUtf8(url)); }

void CHttpClient::SetUrl(const char* url) { StoreUrl(*this, url ? std::string_view(url) : std::string_view()); }

void CHttpClient::SetProgressFunction(curl_progress_callback callback) {
  if (!m_hCurl) return;
  curl_easy_setopt(m_hCurl, CURLOPT_PROGRESSFUNCTION, callback);
  curl_easy_setopt(m_hCurl, CURLOPT_NOPROGRESS, 0L);
}

bool CHttpClient::Downloaded(int result) const {
  if (result != CURLE_OK || !m_hCurl) return false;
  long status = 0;
  curl_easy_getinfo(m_hCurl, CURLINFO_RESPONSE_CODE, &status);
  return status < 400;
}

int CHttpClient::Perform() {
  const bool hadParts = m_pFormFirst != nullptr;
  CURLcode result = CURLE_OK;
  if (!m_hCurl) {
    result = CURLE_FAILED_INIT;
  } else if (m_szUrl[0] == '\0') {
    result = CURLE_URL_MALFORMAT;  // never set, or refused by SetUrl
  } else if (!m_strPost.empty()) {
    const std::string body = WideToUtf8(m_strPost);
    if (body.size() >= sizeof m_szPost) {
      result = CURLE_BAD_FUNCTION_ARGUMENT;  // refused whole rather than sent shortened
    } else {
      std::memcpy(m_szPost, body.data(), body.size());
      m_szPost[body.size()] = '\0';
      curl_easy_setopt(m_hCurl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
      curl_easy_setopt(m_hCurl, CURLOPT_POSTFIELDS, m_szPost);
    }
  } else if (hadParts) {
    curl_easy_setopt(m_hCurl, CURLOPT_HTTPPOST, m_pFormFirst);
  } else {
    // A request without a body is a GET even on a handle that posted before.
    curl_easy_setopt(m_hCurl, CURLOPT_HTTPGET, 1L);
  }

  FreeResponse();
  if (result == CURLE_OK) result = curl_easy_perform(m_hCurl);

  if (hadParts) {
    // The handle must not keep pointing at the freed list.
    if (m_hCurl) curl_easy_setopt(m_hCurl, CURLOPT_HTTPPOST, static_cast<curl_httppost*>(nullptr));
    curl_formfree(m_pFormFirst);
    m_pFormFirst = nullptr;
    m_pFormLast = nullptr;
  }
  return result;
}

void CHttpClient::FreeResponse() {
  std::free(m_pData);
  m_pData = nullptr;
  m_nSize = 0;
}

void CHttpClient::SetStallLimitForTesting(long seconds) {
  g_stallSeconds = seconds > 0 ? seconds : kDefaultStallSeconds;
}
