#include "platform/ui/MessageBox.h"

#include "platform/ui/CDialog.h"
#include "platform/ui/CWinApp.h"

namespace {

// A message box is a small dialog of its own kind: the text and one or two buttons. Its layout is only
// a hint; renderers show message boxes in their platform's own form.
class CMessageBoxDialog : public CDialog {
 public:
  CMessageBoxDialog(const std::wstring& text, UINT type) : CDialog(static_cast<const DialogTemplate*>(nullptr)), m_text(text), m_type(type) {
    m_lpTemplate = &m_template;
    m_template = DialogTemplate{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 200, 80,
                                m_caption.c_str(), L"MS Shell Dlg", 8, {}};
    m_template.items.push_back({kMessageBoxTextId, ControlClass::Static, SS_LEFT, 10, 10, 180, 40, m_text.c_str()});
    if ((type & MB_TYPEMASK) == MB_YESNO) {
      m_template.items.push_back({IDYES, ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 58, 45, 14, L"&Yes"});
      m_template.items.push_back({IDNO, ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, 105, 58, 45, 14, L"&No"});
    } else {
      m_template.items.push_back({IDOK, ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 78, 58, 45, 14, L"OK"});
    }
  }

 protected:
  WindowKind Kind() const override { return WindowKind::MessageBox; }
  void PrepareWindow(WindowObject& window) override { window.state.messageBoxType = m_type; }
  BOOL OnInitDialog() override { return TRUE; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CLOSE) message = WM_COMMAND, wParam = IDCANCEL;
    if (message != WM_COMMAND) return 0;
    int id = static_cast<int>(LOWORD(wParam));
    const bool yesNo = (m_type & MB_TYPEMASK) == MB_YESNO;
    // Escape and the close box answer OK in a box that has only OK; a Yes/No box wants an answer.
    if (id == IDCANCEL) {
      if (yesNo) return 0;
      id = IDOK;
    }
    if (id == IDOK || (yesNo && (id == IDYES || id == IDNO))) EndDialog(id);
    return 0;
  }

 private:
  std::wstring m_caption = AfxGetAppName();
  std::wstring m_text;
  UINT m_type;
  DialogTemplate m_template;
};

}  // namespace

int AfxMessageBox(const std::wstring& text, UINT type, UINT) {
  CMessageBoxDialog box(text, type);
  return static_cast<int>(box.DoModal());
}
