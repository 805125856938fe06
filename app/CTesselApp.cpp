/*
 * Builds the main dialog, turns the command line into its start flags, and runs it modally. The
 * application ends when the dialog closes.
 */
#include "app/CTesselApp.h"

#include "app/CCustomCommandLineInfo.h"
#include "app/CTesselDlg.h"

CTesselApp theApp;

BEGIN_MESSAGE_MAP(CTesselApp, CWinAppEx)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_MESSAGE_MAP()

CTesselApp::CTesselApp() : CWinAppEx(L"koru-7") {}

BOOL CTesselApp::InitInstance() {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  CWinAppEx::InitInstance();
  AfxInitRichEdit2();

  auto* dialog = new CTesselDlg;
  m_pMainWnd = dialog;
  auto* commandLine = new CCustomCommandLineInfo;
  ParseCommandLine(*commandLine);
  // After a client update, the new executable first takes its own name and then starts a run by
  // itself.
  if (commandLine->m_bClientUpdated) {
    dialog->m_bRenameAtStart = true;
    dialog->m_bAutoStart = true;
  }
  if (commandLine->m_bBatch) {
    dialog->m_bAutoStart = true;
    dialog->m_bBatch = true;
  }
  dialog->DoModal();
  delete commandLine;
  delete dialog;
  m_pMainWnd = nullptr;
  // FALSE ends the application instead of entering the framework's message loop; the dialog's
  // modal loop has already run.
  return FALSE;
}
