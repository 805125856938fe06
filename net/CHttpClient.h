#pragma once
// One HTTP client: a libcurl easy handle, the reply it collects, the form fields of the next url-encoded
// POST and the multipart parts of the next upload.
//
// Threading: a client belongs to the thread that created it and is never shared. Callers read m_pData
// and m_nSize directly after Perform returned 0; the reply stays valid until the next Perform,
// FreeResponse or the destructor.
//
// Limits: a URL of more than 499 UTF-8 bytes is refused by SetUrl, and a form body of more than 8191
// UTF-8 bytes by Perform; either way Perform fails (CURLE_URL_MALFORMAT, CURLE_BAD_FUNCTION_ARGUMENT)
// without sending anything. A reply that cannot grow fails the Perform (CURLE_WRITE_ERROR). A proxy
// text of more than 1022 bytes is ignored.
#include <curl/curl.h>

#include <string>

class CHttpClient {
 public:
  CHttpClient();
  ~CHttpClient();
  CHttpClient(const CHttpClient&) = delete;
  CHttpClient& operator=(const CHttpClient&) = delete;

  void ResetPost();
  void AddPostField(const std::wstring& text);
  void AddHexField(const std::wstring& name, const unsigned char* bytes, int count);
  // Adds one part to g_pUploadClient; returns curl_formadd's code.
  static int AddFormPart(const char* name, CURLformoption option, const char* value);
  void SetProxy(const std::wstring& proxy);
  void SetUrl(const std::wstring& url);
  void SetUrl(const char* url);
  void SetProgressFunction(curl_progress_callback callback);
  int Perform();
  // Whether a download's Perform, which returned `result`, brought the document itself rather than a
  // server's error page (status 400 or more), which must never be saved as the file asked for.
  bool Downloaded(int result) const;
  void FreeResponse();

  // Clients made afterwards fail a transfer that makes no progress for this many seconds instead of
  // the standing 60; 0 restores 60. For tests of stalled servers only.
  static void SetStallLimitForTesting(long seconds);

  CURL* m_hCurl = nullptr;
  unsigned char* m_pData = nullptr;
  int m_nSize = 0;
  std::wstring m_strPost;
  char m_szUrl[500] = {};
  char m_szPost[8192] = {};
  curl_httppost* m_pFormFirst = nullptr;
  curl_httppost* m_pFormLast = nullptr;
};

// The client on which AddFormPart works; set by the update run just before the log upload.
extern CHttpClient* g_pUploadClient;
