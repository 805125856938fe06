#include "fuzz/SessionHarness.h"

#include <cstdlib>
#include <thread>

#include "app/CTesselDlg.h"
#include "app/ProgressBoard.h"
#include "fuzz/FuzzSupport.h"
#include "net/CHttpClient.h"
#include "net/ServerUrl.h"
#include "platform/os/TextConvert.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/script/ScriptRenderer.h"
#include "res/Resource.h"
#include "server/DataFolderBuilder.h"
#include "update/UpdateRun.h"

namespace koru::fuzz {

namespace {

std::atomic<bool> g_relaunchPosted{false};
// The harness's own message: the window answers it by storing its number here. Messages are taken in
// the order they were posted, so once it is answered every message posted before it has been handled.
constexpr UINT kSyncMessage = WM_USER + 100;
std::atomic<long> g_synced{0};

// The real main window, except that a relaunch is only noted: the run's own window would start the
// downloaded client (it never starts an unsigned one) and end, and the harness needs it for the next
// run.
class MainWindow : public CTesselDlg {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_RELAUNCH) {
      if (wParam) g_relaunchPosted = true;
      return 0;
    }
    if (message == kSyncMessage) {
      g_synced = static_cast<long>(lParam);
      g_synced.notify_all();
      return 0;
    }
    return CTesselDlg::WindowProc(message, wParam, lParam);
  }
};

// Requests to hosts other than the loopback server go to a proxy that is not there, so that a URL the
// fuzzer makes up fails at once instead of reaching out to the network.
void KeepRequestsOnLoopback() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    ::setenv(name, "http://127.0.0.1:9", 1);
  for (const char* name : {"no_proxy", "NO_PROXY"}) ::setenv(name, "127.0.0.1", 1);
}

}  // namespace

SessionHarness& SessionHarness::Instance() {
  // Never destroyed: the window and answerer threads run until the process ends.
  static SessionHarness* harness = new SessionHarness;
  return *harness;
}

SessionHarness::SessionHarness() {
  const std::filesystem::path root = ScratchRoot();
  // The English texts, and a user key of the scratch folder's own for the saved password.
  ::setenv("LC_ALL", "C.UTF-8", 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  KeepRequestsOnLoopback();
  CHttpClient::SetStallLimitForTesting(5);

  m_sandbox = root / "sandbox";
  m_card = m_sandbox / "up" / "card";
  m_outside = m_sandbox / "up" / "outside";
  std::filesystem::create_directories(m_card);
  std::filesystem::create_directories(m_outside);
  std::filesystem::current_path(m_card);

  server::DataFolderBuilder data(root / "server");
  data.AddUser(kSerial, kPassword);
  m_server = std::make_unique<server::ReferenceServer>(data.Root());
  m_server->Start();
  SetServerBaseUrlForTesting(m_server->BaseUrl());

  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  AfxInitRichEdit2();
  auto* script = new ui::script::ScriptRenderer;
  std::thread([] {
    MainWindow window;
    window.DoModal();
    Fail(__FILE__, __LINE__, "main window", "the main window ended");
  }).detach();
  m_mainWindow = script->WaitForDialog(IDD_KORU7_DIALOG);
  if (!m_mainWindow) Fail(__FILE__, __LINE__, "main window", "the main window did not open");
  std::thread([this] { AnswerForever(); }).detach();
}

std::string SessionHarness::HostAndPort() const { return "127.0.0.1:" + std::to_string(m_server->Port()); }

void SessionHarness::Reset() {
  EmptyFolder(m_card);
  EmptyFolder(m_outside);
  m_server->ClearDeclaredReplies();
  m_server->ClearRequests();
  std::lock_guard lock(m_mutex);
  m_answered.clear();
}

// Every top-level window but the main one is answered as soon as it opens: a message box with OK, or
// with Yes or No as the run's options say; a dialog (the privacy policy) is cancelled.
void SessionHarness::AnswerForever() {
  auto* script = ui::script::ScriptRenderer::Current();
  const HWND main = m_mainWindow;
  for (;;) {
    const HWND h = script->WaitForWindow([main](const WindowState& s) { return s.hwnd != main; },
                                         std::chrono::seconds(10));
    if (!h) continue;
    const std::optional<WindowState> state = ui::Snapshot(h);
    if (!state) continue;
    AnsweredWindow answered;
    answered.messageBox = state->kind == WindowKind::MessageBox;
    if (answered.messageBox) {
      if (const WindowState* text = state->Child(kMessageBoxTextId)) answered.text = text->text;
      answered.type = state->messageBoxType;
    } else {
      answered.type = static_cast<unsigned>(state->id);
    }
    {
      std::lock_guard lock(m_mutex);
      m_answered.push_back(answered);
    }
    if (state->kind == WindowKind::FileDialog)
      ui::input::AnswerFileDialog(h, std::nullopt);
    else if (answered.messageBox)
      ui::input::Click(h, (answered.type & MB_TYPEMASK) == MB_YESNO ? (m_answerYes ? IDYES : IDNO) : IDOK);
    else
      ui::input::Escape(h);
    if (!script->WaitForClosed(h, std::chrono::seconds(10)))
      Fail(__FILE__, __LINE__, "answered window", "a window did not close when answered: " + WideToUtf8(answered.text));
  }
}

SessionHarness::Outcome SessionHarness::Run(const SessionOptions& options) {
  m_answerYes = options.answerYes;
  g_relaunchPosted = false;
  g_progressBoard.Reset();

  TaskParams params;
  params.hWnd = m_mainWindow;
  params.strSerial = Utf8ToWide(kSerial);
  params.strPassword = Utf8ToWide(kPassword);
  const std::wstring modulePath = Utf8ToWide((m_card / "koru-7").string());
  modulePath.copy(params.szModulePath, std::size(params.szModulePath) - 1);
  params.bNotify = options.notify ? 1 : 0;
  params.bBatch = options.batch ? 1 : 0;

  Outcome outcome;
  outcome.result = RunUpdate(params);
  // Not the board's acknowledgement: a progress message posted without waiting (the client download
  // posts those) clears it too, before the window has reached the later messages.
  static long sync = 0;
  ++sync;
  if (!PostMessage(m_mainWindow, kSyncMessage, 0, sync)) Fail(__FILE__, __LINE__, "PostMessage", "the main window is gone");
  for (long seen = g_synced.load(); seen != sync; seen = g_synced.load()) g_synced.wait(seen);
  outcome.relaunchPosted = g_relaunchPosted;
  std::lock_guard lock(m_mutex);
  outcome.windows = m_answered;
  return outcome;
}

}  // namespace koru::fuzz
