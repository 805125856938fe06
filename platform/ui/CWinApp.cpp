/*
 * Keeps the most recently constructed application object in a global and holds the command-line
 * words. AfxWinMain converts argv to wide strings, installs the renderer, runs InitInstance to
 * completion and removes the renderer again. Worker threads run detached, and control-class
 * registration is handed to the window manager.
 */
#include "platform/ui/CWinApp.h"

#include <thread>

#include "platform/os/TextConvert.h"
#include "platform/ui/IconResource.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/WindowManager.h"

namespace {

CWinApp* g_app = nullptr;

std::vector<std::wstring>& CommandLine() {
  static std::vector<std::wstring> words;
  return words;
}

}  // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(const wchar_t* appName) : m_pszAppName(appName ? appName : L"koru-7") { g_app = this; }

CWinApp::~CWinApp() {
  // Clears the global only if it still points here, so destroying an older object leaves a newer
  // one reachable.
  if (g_app == this) g_app = nullptr;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  const auto& words = CommandLine();
  for (size_t i = 0; i < words.size(); ++i) {
    std::wstring word = words[i];
    BOOL flag = FALSE;
    // Example: "-lang" arrives as "lang" with bFlag TRUE, and a lone "/" becomes an empty flag;
    // bLast is TRUE only for the final word.
    if (!word.empty() && (word[0] == L'/' || word[0] == L'-')) {
      flag = TRUE;
      word.erase(0, 1);
    }
    info.ParseParam(word.c_str(), flag, i + 1 == words.size());
  }
}

HICON CWinApp::LoadIcon(UINT id) const {
  // The handle is the icon resource's address cast to HICON.
  return reinterpret_cast<HICON>(const_cast<IconResource*>(FindIconResource(id)));
}

CWinApp* AfxGetApp() { return g_app; }

std::wstring AfxGetAppName() { return g_app ? g_app->m_pszAppName : L"koru-7"; }

void AfxSetCommandLine(std::vector<std::wstring> words) { CommandLine() = std::move(words); }

int AfxWinMain(int argc, char** argv, IRenderer* renderer) {
  std::vector<std::wstring> words;
  for (int i = 1; i < argc; ++i) words.push_back(Utf8ToWide(argv[i]));
  AfxSetCommandLine(std::move(words));
  ui::SetRenderer(renderer);
  // The program's whole life runs inside InitInstance; its result only says whether a message loop
  // should follow, and none does here.
  if (CWinApp* app = AfxGetApp()) app->InitInstance();
  ui::SetRenderer(nullptr);
  return 0;
}

CWinThread* AfxBeginThread(AFX_THREADPROC fn, LPVOID param, int, UINT, DWORD) {
  // The thread frees this object after fn returns when m_bAutoDelete is set; otherwise the caller
  // must delete it.
  auto* thread = new CWinThread;
  std::thread([fn, param, thread] {
    fn(param);
    if (thread->m_bAutoDelete) delete thread;
  }).detach();
  return thread;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  // A null or wrongly sized structure fails without registering anything.
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  // Only the progress class is registered here; ICC_WIN95_CLASSES includes this bit.
  if (init->dwICC & ICC_PROGRESS_CLASS) WindowManager::Instance().RegisterProgressClass();
  return TRUE;
}

BOOL AfxInitRichEdit2() {
  WindowManager::Instance().RegisterRichEditClass();
  return TRUE;
}
