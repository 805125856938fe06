#pragma once
#include "platform/ui/CWinApp.h"

namespace koru::test {

// Registers the control classes that the program registers at start (progress bars, rich edits), so
// that a test can create the program's dialogs. True when both registrations took.
inline bool RegisterControlClasses() {
  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  return InitCommonControlsEx(&init) && AfxInitRichEdit2();
}

}  // namespace koru::test
