#pragma once
// A modal dialog built from a template. DoModal runs a nested message loop on the calling thread until
// EndDialog; the thread may be any thread, and messages for its other windows are handled meanwhile.
#include "platform/ui/CWnd.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/WindowState.h"

class CDataExchange;

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(const DialogTemplate* tmpl, CWnd* parent = nullptr);

  // IDOK, IDCANCEL or the value given to EndDialog; -1 when the dialog could not be created.
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  // Exchanges every bound field: from the controls into the members (true) or back.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  void GotoDlgCtrl(CWnd* control);

 protected:
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* pDX) {}
  virtual void OnOK();
  virtual void OnCancel();
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // What kind of top-level window DoModal creates, and a last look at it before it is shown.
  virtual WindowKind Kind() const { return WindowKind::Dialog; }
  virtual void PrepareWindow(WindowObject& window) {}

  const DialogTemplate* m_lpTemplate = nullptr;
  UINT m_nIDTemplate = 0;

  DECLARE_MESSAGE_MAP()

 private:
  void FocusFirstTabStop();

  int m_nModalResult = -1;
  bool m_bEnded = false;
};
