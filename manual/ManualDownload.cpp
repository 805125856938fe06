#include "manual/ManualDownload.h"

#include <curl/curl.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "app/ProgressBoard.h"
#include "app/TaskParams.h"
#include "app/TextCatalogue.h"
#include "net/CHttpClient.h"
#include "net/ProxyDiscovery.h"
#include "net/ServerUrl.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ProcessLaunch.h"
#include "platform/os/TextConvert.h"
#include "platform/ui/CFileDialog.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr int kTextDownloadError = 53;
constexpr int kTextMemoryError = 54;
constexpr int kTextDownloadingManual = 66;
constexpr int kTextCannotSave = 67;

// A valid reply is this prefix and the rest of the URL, nothing else.
constexpr char kReplyPrefix[] = "PDF AT: http://";
constexpr std::size_t kReplyPrefixLength = sizeof kReplyPrefix - 1;
// "PDF AT: " in front of the URL.
constexpr std::size_t kUrlOffset = 8;

constexpr wchar_t kPdfFilter[] = L"PDF Document (*.pdf)|*.pdf||";

}  // namespace

std::optional<std::string> ManualReplyUrl(std::string_view reply) {
  if (reply.size() < kReplyPrefixLength || reply.compare(0, kReplyPrefixLength, kReplyPrefix) != 0)
    return std::nullopt;
  if (reply.find('\0') != std::string_view::npos) return std::nullopt;
  return std::string(reply.substr(kUrlOffset));
}

std::wstring OfferedManualName(std::string_view reply) {
  std::size_t start = reply.size() >= 3 ? reply.size() - 3 : 0;
  while (start > 0 && reply[start - 1] != '/') --start;
  std::wstring name = Utf8ToWide(reply.substr(start));
  if (name.size() > kMaxOfferedNameLength) name.resize(kMaxOfferedNameLength);
  return name;
}

UINT ManualThreadProc(LPVOID param) {
  auto* params = static_cast<TaskParams*>(param);
  const UINT result = static_cast<UINT>(params->DownloadManual());
  PostMessage(params->hWnd, WM_TASK_DONE, 0, 0);
  delete params;
  return result;
}

int TaskParams::DownloadManual() {
  // The exchange client asks for the manual; the download client fetches the URL the server names,
  // without the exchange's cookies.
  CHttpClient exchange;
  CHttpClient download;

  if (strSerial.empty() || strPassword.empty()) {
    AfxMessageBox(GetText(kTextNeedCredentials));
    return 0;
  }

  g_progressBoard.done = 0;
  g_progressBoard.SetStatusText(GetText(kTextConnecting));
  g_progressBoard.PostOverallAndWait(hWnd);

  std::wstring proxy;
  if (DiscoverProxy(proxy)) {
    exchange.SetProxy(proxy);
    download.SetProxy(proxy);
  }

  exchange.AddPostField(L"serial=" + strSerial + L"&pwd=" + strPassword);
  exchange.SetUrl(ServerUrl(L"/script/manual.php"));
  if (exchange.Perform() != CURLE_OK) {
    AfxMessageBox(GetText(kTextCannotConnect));
    return 0;
  }

  const std::string_view reply(reinterpret_cast<const char*>(exchange.m_pData),
                               exchange.m_pData ? static_cast<std::size_t>(exchange.m_nSize) : 0);
  const std::optional<std::string> url = ManualReplyUrl(reply);
  if (!url) {
    AfxMessageBox(GetText(kTextInvalidResponse));
    return 0;
  }

  g_progressBoard.SetStatusText(GetText(kTextDownloadingManual));
  g_progressBoard.PostOverallAndWait(hWnd);
  const std::wstring offeredName = OfferedManualName(reply);

  download.SetProgressFunction(&OnClientDownloadProgress);
  curl_easy_setopt(download.m_hCurl, CURLOPT_PROGRESSDATA, this);
  // A URL too long for the client is refused by SetUrl; the Perform then fails without a request.
  download.SetUrl(url->c_str());
  const int result = download.Perform();
  exchange.FreeResponse();
  if (!download.Downloaded(result)) {
    AfxMessageBox(GetText(kTextDownloadError));
    return 0;
  }

  const std::size_t size = download.m_pData ? static_cast<std::size_t>(download.m_nSize) : 0;
  std::unique_ptr<unsigned char[]> pdf(new (std::nothrow) unsigned char[size == 0 ? 1 : size]);
  if (!pdf) {
    AfxMessageBox(GetText(kTextMemoryError));
    return 0;
  }
  if (size != 0) std::memcpy(pdf.get(), download.m_pData, size);

  CFileDialog dialog(FALSE, nullptr, offeredName.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kPdfFilter,
                     nullptr, 0, TRUE);
  if (dialog.DoModal() == IDOK) {
    const std::string path = WideToUtf8(dialog.GetPathName());
    // Written beside the chosen path and renamed over it when complete: a failed write leaves whatever
    // was there before, never a cut-off document.
    if (!WriteFileAtomically(std::filesystem::path(path),
                             std::string_view(reinterpret_cast<const char*>(pdf.get()), size))) {
      AfxMessageBox(GetText(kTextCannotSave));
    } else {
      ShellOpenDocument(path);  // whether a viewer started is not checked
    }
  }

  g_progressBoard.done = 0;
  g_progressBoard.total = 0;
  g_progressBoard.PostOverallAndWait(hWnd);
  return 0;
}
