/*
 * Edit-control operations read or change the window object's state through Read and Modify;
 * selections are character offsets into the stored text. LimitText also exists as a static on a
 * raw handle, which data exchange uses when it has only the control's id.
 */
#include "platform/ui/CEdit.h"

#include <algorithm>
#include <string_view>

void CEdit::SetSel(int start, int end, BOOL) {
  Modify([&](WindowObject& w) {
    const int length = static_cast<int>(w.state.text.size());
    // -1 as the start removes the selection; -1 as the end means the end of the text.
    if (start < 0) { start = end = w.state.selEnd; }
    // Example: with 8 characters, SetSel(2, -1) selects 2 to 8, and an end of 20 is cut to 8.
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

void CEdit::ReplaceSel(const std::wstring& text, BOOL) {
  Modify([&](WindowObject& w) {
    const size_t length = w.state.text.size();
    // The bounds are ordered and clamped to the text, so a reversed or out-of-range selection
    // still replaces a valid span.
    const size_t from = std::min<size_t>(static_cast<size_t>(std::max(std::min(w.state.selStart, w.state.selEnd), 0)), length);
    const size_t to = std::min<size_t>(static_cast<size_t>(std::max(std::max(w.state.selStart, w.state.selEnd), 0)), length);
    std::wstring_view inserted = text;
    // The control takes no more than its limit.
    if (w.state.textLimit > 0) {
      // The room is the limit minus the length left once the selection is removed, and zero when
      // that is already over the limit. Example: limit 10, 8 characters with 2 selected leaves 6,
      // so room is 4 and "abcdef" goes in as "abcd".
      const size_t room = static_cast<size_t>(w.state.textLimit) - std::min(length - (to - from), static_cast<size_t>(w.state.textLimit));
      inserted = inserted.substr(0, room);
    }
    w.state.text.replace(from, to - from, inserted);
    // A rich edit loses its formatting and keeps the new text as unformatted rich text.
    if (w.state.kind == WindowKind::RichEdit) w.state.rich = RichText{w.state.text, {}};
    w.state.selStart = w.state.selEnd = static_cast<int>(from + inserted.size());
  });
}

BOOL CEdit::GetModify() const {
  return Read([](const WindowObject& w) { return w.state.modified ? TRUE : FALSE; });
}

void CEdit::SetModify(BOOL bModified) {
  Modify([&](WindowObject& w) { w.state.modified = bModified != FALSE; });
}

void CEdit::ScrollCaret() {
  Modify([](WindowObject& w) { ++w.state.caretScrolls; });
}

void CEdit::LimitText(int maxChars) { LimitText(m_hWnd, maxChars); }

void CEdit::LimitText(HWND edit, int maxChars) {
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  if (WindowObject* w = wm.Find(edit)) {
    // A negative limit is stored as 0, which ReplaceSel treats as no limit.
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
