#pragma once
// What a button handler gives a worker thread. The thread procedure owns the block and deletes it once
// the worker has ended and its messages are posted.
#include <cstdint>
#include <string>

#include "platform/ui/WinTypes.h"

struct TaskParams {
  HWND hWnd = nullptr;           // the main window; the progress hooks use only this field
  std::wstring strSerial;
  std::wstring strPassword;
  wchar_t szModulePath[255] = {};  // the program's full path, NUL-terminated
  int32_t bNotify = 0;
  int32_t bBatch = 0;            // read only by the update run's thread procedure

  // The manual download's worker: runs on the manual thread, returns 0 in every case.
  int DownloadManual();
};

// The messages workers post to the main window. The first parameter is 0 except for WM_RELAUNCH.
constexpr UINT WM_TASK_DONE = WM_USER + 1;
constexpr UINT WM_OVERALL_PROGRESS = WM_USER + 2;
constexpr UINT WM_RELAUNCH = WM_USER + 3;
constexpr UINT WM_FILE_PROGRESS = WM_USER + 4;
