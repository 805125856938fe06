#pragma once
// A C++ object attached to a window. Dialogs and control objects derive from it; GetDlgItem hands out
// an object for any child. Calls that only change state (text, visibility, enabling, check marks,
// ranges) are safe from any thread; messages are dispatched on the thread that owns the window.
#include <string>

#include "platform/ui/CCmdTarget.h"
#include "platform/ui/WinTypes.h"

struct WindowObject;

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;

  HWND GetSafeHwnd() const { return m_hWnd; }
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const;
  CWnd* GetParent() const;

  void SetWindowText(const std::wstring& text);
  void GetWindowText(std::wstring& text) const;
  std::wstring GetWindowText() const;
  int GetWindowTextLength() const;
  void SetDlgItemText(int id, const std::wstring& text);
  void GetDlgItemText(int id, std::wstring& text) const;

  BOOL ShowWindow(int nCmdShow);
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  CWnd* SetFocus();

  void CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;

  HICON SetIcon(HICON icon, BOOL bigIcon);
  BOOL RedrawWindow(const void* rect = nullptr, const void* region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_ERASE);

  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Dispatches at once; only the owning thread may send.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Attaches this object to the child `id` of `parent` so that it receives that control's messages.
  BOOL SubclassDlgItem(int id, CWnd* parent);

  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  void OnPaint() {}
  HICON OnQueryDragIcon() { return nullptr; }

  // Runs fn on this window's state under the framework's lock and reports the change to the renderer;
  // does nothing when the window is gone.
  template <class Fn>
  bool Modify(Fn&& fn);
  template <class Fn>
  auto Read(Fn&& fn) const -> decltype(fn(std::declval<const WindowObject&>()));

  friend class WindowManager;
};

// The same operations on a handle, for worker threads that hold only the main window's handle.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND dialog, int id);
BOOL ShowWindow(HWND hwnd, int nCmdShow);
BOOL EnableWindow(HWND hwnd, BOOL bEnable);
BOOL IsWindow(HWND hwnd);
// Hands a message to the object attached to its window; returns 0 when there is none.
LRESULT DispatchMessage(const MSG& msg);

#include "platform/ui/CWnd.inl"
