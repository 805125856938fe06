#include "platform/ui/CEdit.h"

#include <algorithm>

void CEdit::SetSel(int start, int end, BOOL) {
  Modify([&](WindowObject& w) {
    const int length = static_cast<int>(w.state.text.size());
    // -1 as the start removes the selection; -1 as the end means the end of the text.
    if (start < 0) { start = end = w.state.selEnd; }
    if (end < 0 || end > length) end = length;
    w.state.selStart = std::clamp(start, 0, length);
    w.state.selEnd = end;
  });
}

void CEdit::GetSel(int& start, int& end) const {
  auto sel = Read([](const WindowObject& w) { return std::pair{w.state.selStart, w.state.selEnd}; });
  start = sel.first;
  end = sel.second;
}

void CEdit::ScrollCaret() {
  Modify([](WindowObject& w) { ++w.state.caretScrolls; });
}

void CEdit::LimitText(int maxChars) { LimitText(m_hWnd, maxChars); }

void CEdit::LimitText(HWND edit, int maxChars) {
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  if (WindowObject* w = wm.Find(edit)) {
    w->state.textLimit = std::max(maxChars, 0);
    wm.Changed(w);
  }
}

int CEdit::GetLimitText() const {
  return Read([](const WindowObject& w) { return w.state.textLimit; });
}

void CEdit::SetPasswordChar(wchar_t ch) {
  Modify([&](WindowObject& w) { w.state.passwordChar = ch; });
}

wchar_t CEdit::GetPasswordChar() const {
  return Read([](const WindowObject& w) { return w.state.passwordChar; });
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly) {
  return Modify([&](WindowObject& w) { w.state.readOnly = bReadOnly != FALSE; }) ? TRUE : FALSE;
}
