#pragma once
// The update run behind "Start update": it runs on a worker thread, talks to the main window only
// through the progress board and posted messages, and shows its own message boxes on its thread.
#include "platform/ui/WinTypes.h"

struct TaskParams;

// Thread procedure: owns and frees the TaskParams block. Posts WM_TASK_DONE when the run has ended
// and, in batch mode, WM_RELAUNCH with 0 after it.
UINT UpdateThreadMain(LPVOID param);
// Performs the run; 0, or 1 when memory for the file list could not be had.
int RunUpdate(TaskParams& params);
