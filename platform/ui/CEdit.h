#pragma once
#include "platform/ui/CWnd.h"

// An edit control: text with a caret and selection, an input limit and a masking character.
class CEdit : public CWnd {
 public:
  void SetSel(int start, int end, BOOL bNoScroll = FALSE);
  void GetSel(int& start, int& end) const;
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
