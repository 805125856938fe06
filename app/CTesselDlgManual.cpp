// The main window's side of the user manual download: the button hands a TaskParams block to the
// manual's worker thread (manual/ManualDownload.h) and keeps the busy set disabled until WM_TASK_DONE.
#include "app/CTesselDlg.h"
#include "app/TaskParams.h"
#include "manual/ManualDownload.h"

void CTesselDlg::OnDownloadManual() {
  auto* params = new TaskParams;
  FillTaskParams(*params);
  EnableBusySet(FALSE);
  AfxBeginThread(ManualThreadProc, params, THREAD_PRIORITY_NORMAL, 0, 0);
}
