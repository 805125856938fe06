/*
 * Carries out one update on a worker thread. It checks the credentials, posts the update request
 * through m_exchange, and acts on the reply's first byte: the registration dialogs, a client
 * download through m_download, or the file-list pass. For a file list it uploads the log folder
 * and runs FileListPass on that same client. It then sends the closing notice whatever the
 * outcome, before the stylesheet is propagated and the results are saved. Progress reaches the
 * main window only through g_progressBoard and posted messages.
 */
#include "update/UpdateRun.h"

#include <cwchar>
#include <string>
#include <vector>

#include "app/ProgressBoard.h"
#include "app/SavedCredentials.h"
#include "app/TaskParams.h"
#include "app/TextCatalogue.h"
#include "logs/LogUpload.h"
#include "net/CHttpClient.h"
#include "net/ProxyDiscovery.h"
#include "platform/os/ExecutableNames.h"
#include "platform/os/FileSystem.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TextFormat.h"
#include "registration/CAgreeDialog.h"
#include "registration/CRegDialog.h"
#include "res/Resource.h"
#include "update/CatalogueFile.h"
#include "update/FileListPass.h"
#include "update/Stylesheet.h"
#include "update/UpdateExchange.h"
#include "update/UpdateReply.h"

namespace {

// Positions of the messages that GetText looks up in the text catalogue.
enum : int {
  kTextConfirmationPending = 43,
  kTextRegistrationNotSent = 44,
  kTextPolicyNotAccepted = 45,
  kTextRegistrationSent = 46,
  kTextRegistrationRequired = 47,
  kTextIncorrectLogin = 49,
  kTextUpToDate = 50,
  kTextDownloadingClient = 52,
  kTextErrorDownloading = 53,
  kTextCannotCreateFile = 58,
  kTextUpdateFailed = 61,
  kTextUpdateComplete = 63,
};

constexpr wchar_t kInternalError[] = L"Internal Error #1";

class UpdateRun {
 public:
  explicit UpdateRun(TaskParams& params) : m_params(params) {}

  // Returns 0 for every outcome except a failed allocation of the file list, which FileList
  // reports as 1.
  int Run() {
    if (m_params.strSerial.empty() || m_params.strPassword.empty()) {
      AfxMessageBox(GetText(kTextNeedCredentials));
      return 0;
    }
    g_progressBoard.done = 0;
    g_progressBoard.SetStatusText(GetText(kTextConnecting));
    g_progressBoard.PostOverallAndWait(m_params.hWnd);

    std::wstring proxy;
    // The same proxy goes on both clients, so the client download takes the same route as the
    // exchange.
    if (DiscoverProxy(proxy)) {
      m_exchange.SetProxy(proxy);
      m_download.SetProxy(proxy);
    }
    const std::wstring body =
        BuildUpdateRequest(m_params.strSerial, m_params.strPassword, m_params.bNotify != 0, m_params.bBatch != 0);
    // Any nonzero libcurl code ends the run here, and no reply is looked at.
    if (SendUpdateRequest(m_exchange, body) != 0) {
      AfxMessageBox(GetText(kTextCannotConnect));
      return 0;
    }
    const ReplyBytes reply = ReplyOf(m_exchange);
    if (reply.size() < 2) {
      AfxMessageBox(GetText(kTextInvalidResponse));
      return 0;
    }
    switch (ClassifyUpdateReply(reply)) {
      case UpdateReplyKind::InvalidLogin:
        AfxMessageBox(GetText(kTextIncorrectLogin));
        return 0;
      case UpdateReplyKind::Invalid:
        AfxMessageBox(GetText(kTextInvalidResponse), MB_ICONWARNING);
        return 0;
      case UpdateReplyKind::RegistrationPending:
        // Only a Yes answer leads on to the registration dialogs.
        if (AfxMessageBox(GetText(kTextConfirmationPending), MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
        Register();
        return 0;
      case UpdateReplyKind::Unregistered:
        Register();
        return 0;
      case UpdateReplyKind::ClientUpdate:
        DownloadClient(reply);
        return 0;
      case UpdateReplyKind::FileList:
        return FileList(reply);
    }
    return 0;
  }

 private:
  // The server wants a registration first. The form posts on the exchange client, so the post carries
  // the cookies of the update request.
  void Register() {
    CAgreeDialog agreement;
    if (agreement.DoModal() != IDOK) {
      AfxMessageBox(GetText(kTextPolicyNotAccepted), MB_ICONWARNING);
      return;
    }
    int result = 0;
    CRegDialog form;
    // The form writes its outcome into the local result; a nonzero value means the registration
    // was not sent.
    form.m_pClient = &m_exchange;
    form.m_pResult = &result;
    if (form.DoModal() != IDOK)
      AfxMessageBox(GetText(kTextRegistrationRequired), MB_ICONERROR);
    else if (result != 0)
      AfxMessageBox(GetText(kTextRegistrationNotSent), MB_ICONWARNING);
    else
      AfxMessageBox(GetText(kTextRegistrationSent), MB_ICONINFORMATION);
  }

  void DownloadClient(ReplyBytes reply) {
    const auto url = ClientUpdateUrl(reply);
    if (!url) {
      AfxMessageBox(GetText(kTextInvalidResponse));
      return;
    }
    g_progressBoard.SetStatusText(GetText(kTextDownloadingClient));
    g_progressBoard.PostOverallAndWait(m_params.hWnd);
    m_download.SetProgressFunction(OnClientDownloadProgress);
    // The progress callback receives m_params as its data pointer.
    curl_easy_setopt(m_download.m_hCurl, CURLOPT_PROGRESSDATA, &m_params);
    m_download.SetUrl(url->c_str());
    // An error page in place of the client is no client: it would be written and relaunched.
    if (!m_download.Downloaded(m_download.Perform())) {
      AfxMessageBox(GetText(kTextErrorDownloading));
      return;
    }
    // Written whole or not at all, so an interrupted download never leaves a partial executable to be
    // started; only a signed file is started at all (the relaunch checks it).
    RemoveStaleTemporaryFiles(kNewExecutableName);
    // A view over m_download's buffer; it stays valid only until that client's next Perform.
    const std::string_view bytes(reinterpret_cast<const char*>(m_download.m_pData),
                                 static_cast<size_t>(m_download.m_nSize));
    if (!WriteFileAtomically(kNewExecutableName, bytes) || !MarkExecutable(kNewExecutableName)) {
      AfxMessageBox(FormatText(GetText(kTextCannotCreateFile), 0));
      return;
    }
    // Posts WM_RELAUNCH with 1 here, whereas UpdateThreadMain posts it with 0 in batch mode.
    PostMessage(m_params.hWnd, WM_RELAUNCH, 1, 0);
  }

  int FileList(ReplyBytes reply) {
    ParsedFileList parsed = ParseFileList(reply);
    switch (parsed.status) {
      case FileListStatus::Ok:
        break;
      case FileListStatus::ListTooShort:
      case FileListStatus::ListBadPath:
        AfxMessageBox(GetText(kTextInvalidResponse), MB_ICONWARNING);
        return 0;
      case FileListStatus::ListLengthMismatch:
        // The suffix "(#2)" sets a length mismatch apart from the other list errors, which show
        // the same text.
        AfxMessageBox(FormatText(L"%s (#2)", GetText(kTextInvalidResponse)), MB_ICONWARNING);
        return 0;
      case FileListStatus::NoMemory:
        // The only path that returns 1, which becomes the thread's exit code.
        AfxMessageBox(kInternalError);
        return 1;
    }
    std::vector<FileEntry>& list = parsed.entries;
    g_progressBoard.total = static_cast<int32_t>(list.size());

    g_bLogUploadFailed = false;
    g_pUploadClient = &m_exchange;
    // The path ends at its first NUL or at the end of the array, whichever comes first, so the
    // view never reads past szModulePath.
    UploadLogFolder(LogFolderRoot(std::wstring_view(
        m_params.szModulePath, wcsnlen(m_params.szModulePath, std::size(m_params.szModulePath)))));

    // From here on, the exchange client reports progress for each file, again with m_params as its
    // data.
    m_exchange.SetProgressFunction(OnFileDownloadProgress);
    curl_easy_setopt(m_exchange.m_hCurl, CURLOPT_PROGRESSDATA, &m_params);
    for (int id : {IDC_PROGRESS_OVERALL, IDC_COUNT_LABEL, IDC_PROGRESS_FILE, IDC_FILE_LABEL})
      ShowWindow(GetDlgItem(m_params.hWnd, id), SW_SHOW);

    FileListPass pass(m_params, m_exchange, list);
    const bool completed = pass.Run();

    // Sent whether or not the pass completed, and before its outcome is judged.
    SendClosingNotice(m_exchange);
    // Raised before the fetch, so the copies are refreshed even when the stylesheet's own fetch failed.
    if (pass.StylesheetNeeded()) PropagateStylesheet();
    if (!completed) {
      AfxMessageBox(GetText(kTextUpdateFailed), MB_ICONWARNING);
      return 0;
    }
    g_progressBoard.SetFileName(L"");
    g_progressBoard.PostFile(m_params.hWnd);
    for (int id : {IDC_PROGRESS_FILE, IDC_FILE_LABEL}) ShowWindow(GetDlgItem(m_params.hWnd, id), SW_HIDE);
    // A pass that fetched nothing counts as up to date, and then neither the credentials nor the
    // catalogue are saved. Batch mode shows no box in either case.
    if (pass.Fetched() > 0) {
      SaveCredentials(m_params.strSerial, m_params.strPassword);
      SaveCatalogue(list);
      if (!m_params.bBatch) AfxMessageBox(GetText(kTextUpdateComplete), MB_ICONINFORMATION);
    } else if (!m_params.bBatch) {
      AfxMessageBox(GetText(kTextUpToDate), MB_ICONINFORMATION);
    }
    return 0;
  }

  TaskParams& m_params;
  CHttpClient m_exchange;
  CHttpClient m_download;
};

}  // namespace

// RunUpdate's result becomes the thread's exit code. hWnd and bBatch are read before the delete,
// so the delete must stay last.
UINT UpdateThreadMain(LPVOID param) {
  auto* params = static_cast<TaskParams*>(param);
  const UINT result = static_cast<UINT>(RunUpdate(*params));
  PostMessage(params->hWnd, WM_TASK_DONE, 0, 0);
  if (params->bBatch) PostMessage(params->hWnd, WM_RELAUNCH, 0, 0);
  delete params;
  return result;
}

// The temporary UpdateRun holds both HTTP clients for the whole run and destroys them on return.
int RunUpdate(TaskParams& params) { return UpdateRun(params).Run(); }
