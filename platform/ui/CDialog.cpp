/*
 * DoModal creates the window from the template, lets the subclass adjust it in PrepareWindow,
 * calls OnInitDialog, then dispatches messages from the thread's queue until EndDialog sets the
 * ended flag, and finally destroys the window. OK and Cancel commands reach OnOK and OnCancel
 * through the message map; OK ends the dialog only when UpdateData(TRUE) succeeds.
 */
#include "platform/ui/CDialog.h"

#include "platform/ui/CDataExchange.h"
#include "platform/ui/ThreadMessageQueue.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd*) : m_nIDTemplate(templateId) {}

CDialog::CDialog(const DialogTemplate* tmpl, CWnd*) : m_lpTemplate(tmpl) {}

INT_PTR CDialog::DoModal() {
  const DialogTemplate* tmpl = m_lpTemplate ? m_lpTemplate : FindDialogTemplate(m_nIDTemplate);
  auto& wm = WindowManager::Instance();
  // Without a template, or when the window manager's CanCreate rejects it, no window is made and
  // -1 is returned.
  if (!tmpl || !wm.CanCreate(*tmpl)) return -1;
  auto queue = ThreadMessageQueue::Current();
  m_hWnd = wm.CreateFromTemplate(*tmpl, Kind(), this);
  {
    std::lock_guard lock(wm.Mutex());
    PrepareWindow(*wm.Find(m_hWnd));
  }
  m_bEnded = false;
  m_nModalResult = -1;
  HWND self = m_hWnd;
  // A TRUE from OnInitDialog asks for focus on the first visible, enabled tab stop; if
  // OnInitDialog already ended the dialog, it is never shown and the loop is skipped.
  if (OnInitDialog()) FocusFirstTabStop();
  if (!m_bEnded) {
    wm.Show(self);
    while (!m_bEnded) DispatchMessage(queue->Wait());
  }
  wm.Destroy(self);
  m_hWnd = nullptr;
  return m_nModalResult;
}

void CDialog::EndDialog(int result) {
  // The result is stored before the flag, so the loop never sees the dialog ended with a stale
  // result.
  m_nModalResult = result;
  m_bEnded = true;
  // Wakes the loop when the call comes from elsewhere than a handler on the dialog's thread.
  ::PostMessage(m_hWnd, WM_NULL, 0, 0);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const CUserException&) {
    return FALSE;
  }
  return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) control->SetFocus();
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The close box means the same as the cancel command.
  if (message == WM_CLOSE) {
    // Goes through WindowProc so the message map, and any subclass override of OnCancel, decides
    // what closing does.
    WindowProc(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
  }
  return 0;
}

void CDialog::FocusFirstTabStop() {
  Modify([](WindowObject& w) {
    for (auto& c : w.children) {
      // Children are tried in order and only the dialog's focusId is set.
      if ((c->state.style & WS_TABSTOP) && c->state.visible && c->state.enabled) {
        w.state.focusId = c->state.id;
        return;
      }
    }
  });
}
