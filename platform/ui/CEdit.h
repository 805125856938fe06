#pragma once
#include "platform/ui/CWnd.h"

// An edit control: text with a caret and selection, an input limit and a masking character.
class CEdit : public CWnd {
 public:
  void SetSel(int start, int end, BOOL bNoScroll = FALSE);
  void GetSel(int& start, int& end) const;
  // Replaces the selection (inserts at the caret when it is empty) and puts the caret after the new
  // text. Only the new text goes into the control, which keeps appending to a long text cheap.
  void ReplaceSel(const std::wstring& text, BOOL bCanUndo = FALSE);
  // Whether the user changed the text since the program last set it.
  BOOL GetModify() const;
  void SetModify(BOOL bModified = TRUE);
  // Puts the caret into view.
  void ScrollCaret();
  void LimitText(int maxChars = 0);
  static void LimitText(HWND edit, int maxChars);
  int GetLimitText() const;
  // 0 shows the text plainly.
  void SetPasswordChar(wchar_t ch);
  wchar_t GetPasswordChar() const;
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
};
