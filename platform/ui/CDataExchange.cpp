/*
 * Each DDX helper finds its control through PrepareCtrl, which records the id so that a following
 * DDV check and Fail know which control the exchange was on. Failure throws CUserException, which
 * unwinds out of DoDataExchange into UpdateData. Radio groups are read and written straight on the
 * window manager's child list while its lock is held.
 */
#include "platform/ui/CDataExchange.h"

#include "platform/ui/CEdit.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TextFormat.h"

CWnd* CDataExchange::PrepareCtrl(int id) {
  CWnd* control = m_pDlgWnd->GetDlgItem(id);
  if (!control) Fail();
  m_idLastControl = id;
  return control;
}

void CDataExchange::Fail() {
  // Focus moves to the failing control only when taking values, so the user lands on the field
  // that failed.
  if (m_bSaveAndValidate && m_idLastControl) {
    if (CWnd* control = m_pDlgWnd->GetDlgItem(m_idLastControl)) control->SetFocus();
  }
  throw CUserException{};
}

void DDX_Text(CDataExchange* pDX, int id, std::wstring& value) {
  CWnd* control = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) {
    value = control->GetWindowText();
  } else if (control->GetWindowText() != value) {
    control->SetWindowText(value);
  }
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
  pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(pDX->m_pDlgWnd->IsDlgButtonChecked(id));
  else
    pDX->m_pDlgWnd->CheckDlgButton(id, static_cast<UINT>(value));
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
  pDX->PrepareCtrl(id);
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  WindowObject* dialog = wm.Find(pDX->m_pDlgWnd->m_hWnd);
  if (!dialog) pDX->Fail();
  // The group runs from `id` over the following radio buttons up to the next control that starts a
  // group or is no radio button.
  bool inGroup = false;
  int index = 0;
  // Taking starts from -1 so a group with nothing checked reports -1; only the first checked index
  // is kept, e.g. buttons A, B, C with B and C checked give 1.
  if (pDX->m_bSaveAndValidate) value = -1;
  for (auto& c : dialog->children) {
    if (!inGroup) {
      if (c->state.id != id) continue;
      inGroup = true;
    } else if (c->state.kind != WindowKind::RadioButton || (c->state.style & WS_GROUP)) {
      break;
    }
    if (pDX->m_bSaveAndValidate) {
      if (c->state.check == BST_CHECKED && value == -1) value = index;
    } else {
      // Showing checks only the button at index value and clears the rest, so -1 or an index past
      // the group clears all; Changed is called only for buttons whose state differs.
      int check = index == value ? BST_CHECKED : BST_UNCHECKED;
      if (c->state.check != check) {
        c->state.check = check;
        wm.Changed(c.get());
      }
    }
    ++index;
  }
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
  // An already attached wrapper is left alone, so repeated exchanges bind the control once.
  if (control.m_hWnd) return;
  pDX->PrepareCtrl(id);
  if (!control.SubclassDlgItem(id, pDX->m_pDlgWnd)) pDX->Fail();
}

void DDV_MaxChars(CDataExchange* pDX, const std::wstring& value, int maxChars) {
  if (pDX->m_bSaveAndValidate) {
    // Example: maxChars 10 and an 11-character value shows the warning and fails the exchange.
    if (static_cast<int>(value.size()) > maxChars) {
      AfxMessageBox(FormatText(L"Enter no more than %d characters.", maxChars), MB_ICONWARNING);
      pDX->Fail();
    }
  } else if (CWnd* control = pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl)) {
    CEdit::LimitText(control->m_hWnd, maxChars);
  }
}
