#pragma once
// The rich-edit control. Its contents arrive through StreamIn: the control calls the caller's
// callback for bytes until the callback places none (or reports an error), then reads them as RTF or
// plain text.
#include "platform/ui/CWnd.h"

using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);

struct EDITSTREAM {
  DWORD_PTR dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};

class CRichEditCtrl : public CWnd {
 public:
  // The size of the buffer offered to the callback on each call.
  static constexpr LONG kStreamBufferSize = 4096;

  // Returns the number of characters read.
  long StreamIn(int nFormat, EDITSTREAM& es);
  // A null device with line width 0 wraps lines at the control's width.
  BOOL SetTargetDevice(void* device, long lineWidth);
};

// The same on a handle, for dialogs that hold only the control's id.
long StreamInRichEdit(HWND control, int nFormat, EDITSTREAM& es);
