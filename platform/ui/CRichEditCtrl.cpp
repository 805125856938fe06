/*
 * Fills rich-edit controls by pulling bytes from the caller's callback into a string, decoding
 * them as RTF or as UTF-8 text, and storing text and formatting on the window under the
 * framework's lock.
 */
#include "platform/ui/CRichEditCtrl.h"

#include <string>

#include "platform/os/TextConvert.h"
#include "platform/ui/RtfReader.h"

long CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es) { return StreamInRichEdit(m_hWnd, nFormat, es); }

BOOL CRichEditCtrl::SetTargetDevice(void* device, long lineWidth) {
  return Modify([&](WindowObject& w) { w.state.wrapLines = device == nullptr && lineWidth == 0; }) ? TRUE : FALSE;
}

long StreamInRichEdit(HWND control, int nFormat, EDITSTREAM& es) {
  if (!es.pfnCallback || !IsWindow(control)) return 0;
  // The callback runs without the framework's lock: it is the caller's code.
  std::string bytes;
  unsigned char buffer[CRichEditCtrl::kStreamBufferSize];
  es.dwError = 0;
  for (;;) {
    LONG placed = 0;
    DWORD error = es.pfnCallback(es.dwCookie, buffer, CRichEditCtrl::kStreamBufferSize, &placed);
    if (error) {
      es.dwError = error;
      break;
    }
    // A zero or negative count ends the stream; an error ends it too, keeping the bytes read so
    // far.
    if (placed <= 0) break;
    // The count is capped at the buffer size, so a callback reporting more than it could place
    // never reads past the buffer.
    bytes.append(reinterpret_cast<const char*>(buffer),
                 static_cast<size_t>(std::min<LONG>(placed, CRichEditCtrl::kStreamBufferSize)));
  }
  RichText rich = (nFormat & SF_RTF) ? ReadRtf(bytes) : RichText{Utf8ToWide(bytes), {}};
  long count = static_cast<long>(rich.text.size());
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  WindowObject* w = wm.Find(control);
  // The window can disappear while the callback runs; then nothing is stored and 0 is returned.
  if (!w) return 0;
  w->state.text = rich.text;
  w->state.rich = std::move(rich);
  w->state.selStart = w->state.selEnd = 0;
  wm.Changed(w);
  return count;
}
