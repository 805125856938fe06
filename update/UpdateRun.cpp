#include "update/UpdateRun.h"

#include "app/ProgressBoard.h"
#include "app/TaskParams.h"
#include "app/TextCatalogue.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageBox.h"

UINT UpdateThreadMain(LPVOID param) {
  auto* params = static_cast<TaskParams*>(param);
  const UINT result = static_cast<UINT>(RunUpdate(*params));
  PostMessage(params->hWnd, WM_TASK_DONE, 0, 0);
  if (params->bBatch) PostMessage(params->hWnd, WM_RELAUNCH, 0, 0);
  delete params;
  return result;
}

int RunUpdate(TaskParams& params) {
  if (params.strSerial.empty() || params.strPassword.empty()) {
    AfxMessageBox(GetText(kTextNeedCredentials));
    return 0;
  }
  g_progressBoard.done = 0;
  g_progressBoard.SetStatusText(GetText(kTextConnecting));
  g_progressBoard.PostOverallAndWait(params.hWnd);
  return 0;
}
