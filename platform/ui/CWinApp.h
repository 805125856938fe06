#pragma once
// The application object and the process-wide services of the framework: the command line, worker
// threads, control-class registration and the program's start.
#include <string>
#include <vector>

#include "platform/ui/CCmdTarget.h"
#include "platform/ui/CCommandLineInfo.h"
#include "platform/ui/WinTypes.h"

class CWnd;
class IRenderer;

class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(const wchar_t* appName = nullptr);
  ~CWinApp() override;

  // Runs the program; returning false ends the process without a message loop of its own.
  virtual BOOL InitInstance() { return TRUE; }
  // Feeds every command-line word to the parser.
  void ParseCommandLine(CCommandLineInfo& info);
  HICON LoadIcon(UINT id) const;

  // No help content exists for this program; the command is accepted and does nothing visible.
  void OnHelp() {}

  CWnd* m_pMainWnd = nullptr;
  std::wstring m_pszAppName;

  DECLARE_MESSAGE_MAP()
};

class CWinAppEx : public CWinApp {
 public:
  using CWinApp::CWinApp;
};

CWinApp* AfxGetApp();
std::wstring AfxGetAppName();

// The command-line words after the program's name, as main received them.
void AfxSetCommandLine(std::vector<std::wstring> words);
// Starts the program: installs the renderer, hands the command line over, runs InitInstance and
// returns the process's exit code.
int AfxWinMain(int argc, char** argv, IRenderer* renderer);

// Worker threads.
class CWinThread {
 public:
  BOOL m_bAutoDelete = TRUE;
};
// Starts fn(param) on a new thread at the given priority; the returned object belongs to the thread.
CWinThread* AfxBeginThread(AFX_THREADPROC fn, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD createFlags = 0);

// Control classes: dialogs that hold progress bars or rich-edit controls cannot be created before these.
struct INITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
};
constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
BOOL AfxInitRichEdit2();

constexpr UINT ID_HELP = 0xE146;
