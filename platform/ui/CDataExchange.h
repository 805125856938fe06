#pragma once
// Dialog data exchange between controls and member fields. When saving, a failed validation shows its
// message box and abandons the exchange (UpdateData returns false).
#include <string>

#include "platform/ui/WinTypes.h"

class CWnd;

// Thrown to abandon an exchange; UpdateData catches it.
struct CUserException {};

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(dialog) {}

  // The control of this id, remembered for the validation that follows; fails the exchange if missing.
  CWnd* PrepareCtrl(int id);
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  int m_idLastControl = 0;
};

void DDX_Text(CDataExchange* pDX, int id, std::wstring& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
// The radio group that starts at `id`: the index of the checked button, or -1 when none is.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Limits the last exchanged text: sets the control's input limit when showing, checks the length when
// taking.
void DDV_MaxChars(CDataExchange* pDX, const std::wstring& value, int maxChars);
