/*
 * Wraps the framework's window objects in CWnd objects and implements the window operations on
 * handles. Each method looks up its window by handle under the framework's lock and does nothing,
 * or returns zero or null, when the handle is gone. A WindowObject points to at most one attached
 * CWnd, which receives its messages. GetDlgItem hands out that object, or else a wrapper that the
 * child owns. Messages run only on the owning thread: WindowProc tries the message map, and
 * unhandled WM_COMMAND messages climb to the parent's object.
 */
#include "platform/ui/CWnd.h"

#include <algorithm>

#include "platform/ui/ThreadMessageQueue.h"

CWnd::~CWnd() {
  // An object that goes before its window must no longer receive that window's messages.
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  // Clears the link only when it still names this object, so a later SubclassDlgItem on the same
  // control is left alone.
  if (WindowObject* w = wm.Find(m_hWnd); w && w->attached == this) w->attached = nullptr;
}

CWnd* CWnd::GetDlgItem(int id) const {
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  WindowObject* w = wm.Find(m_hWnd);
  if (!w) return nullptr;
  WindowObject* child = w->Child(id);
  if (!child) return nullptr;
  // A subclassed control answers with its own object, even when a plain wrapper was handed out
  // earlier.
  if (child->attached) return child->attached;
  // The wrapper is made once and owned by the child, so repeated calls return the same pointer for
  // as long as the child exists.
  if (!child->wrapper) {
    child->wrapper = std::make_unique<CWnd>();
    child->wrapper->m_hWnd = child->state.hwnd;
  }
  return child->wrapper.get();
}

int CWnd::GetDlgCtrlID() const {
  // A top-level window has no control id and reports 0.
  return Read([](const WindowObject& w) { return w.parent ? w.state.id : 0; });
}

CWnd* CWnd::GetParent() const {
  // Only the parent's attached object is returned, never its wrapper, so a parent without an
  // object gives null.
  return Read([](const WindowObject& w) -> CWnd* { return w.parent ? w.parent->attached : nullptr; });
}

void CWnd::SetWindowText(const std::wstring& text) {
  Modify([&](WindowObject& w) {
    w.state.text = text;
    // Text set by the program does not count as a user edit.
    w.state.modified = false;
    if (w.state.kind == WindowKind::Edit || w.state.kind == WindowKind::RichEdit) {
      // A new text puts the caret at its start, as an edit control does.
      w.state.selStart = w.state.selEnd = 0;
      // The rich text loses all formatting runs and keeps one plain copy of the text.
      if (w.state.kind == WindowKind::RichEdit) w.state.rich = RichText{text, {}};
    }
  });
}

void CWnd::GetWindowText(std::wstring& text) const { text = GetWindowText(); }

std::wstring CWnd::GetWindowText() const {
  return Read([](const WindowObject& w) { return w.state.text; });
}

int CWnd::GetWindowTextLength() const {
  return Read([](const WindowObject& w) { return static_cast<int>(w.state.text.size()); });
}

void CWnd::SetDlgItemText(int id, const std::wstring& text) {
  if (CWnd* c = GetDlgItem(id)) c->SetWindowText(text);
}

void CWnd::GetDlgItemText(int id, std::wstring& text) const {
  CWnd* c = GetDlgItem(id);
  text = c ? c->GetWindowText() : std::wstring();
}

BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }

BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }

BOOL CWnd::IsWindowEnabled() const {
  return Read([](const WindowObject& w) { return w.state.enabled ? TRUE : FALSE; });
}

BOOL CWnd::IsWindowVisible() const {
  return Read([](const WindowObject& w) {
    // Only this window and its immediate parent are checked.
    return w.state.visible && (!w.parent || w.parent->state.visible) ? TRUE : FALSE;
  });
}

BOOL CWnd::IsIconic() const {
  return Read([](const WindowObject& w) { return !w.parent && w.iconic ? TRUE : FALSE; });
}

CWnd* CWnd::SetFocus() {
  Modify([](WindowObject& w) {
    WindowObject* top = w.TopLevel();
    // The focus is stored on the top-level window as a control id; focusing the top-level window
    // itself stores 0.
    top->state.focusId = top == &w ? 0 : w.state.id;
    if (top != &w) WindowManager::Instance().Changed(top);
  });
  return nullptr;
}

void CWnd::CheckDlgButton(int id, UINT check) {
  if (CWnd* c = GetDlgItem(id)) c->Modify([&](WindowObject& w) { w.state.check = static_cast<int>(check); });
}

UINT CWnd::IsDlgButtonChecked(int id) const {
  CWnd* c = GetDlgItem(id);
  return c ? c->Read([](const WindowObject& w) { return static_cast<UINT>(w.state.check); }) : 0;
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  HICON previous = nullptr;
  Modify([&](WindowObject& w) {
    // The bigIcon flag is not consulted: both sizes share one icon slot, and the previous icon is
    // returned.
    previous = w.state.icon;
    w.state.icon = icon;
  });
  return previous;
}

BOOL CWnd::RedrawWindow(const void*, const void*, UINT) {
  // Every change already reaches the renderer; a redraw asks it to mirror the whole window again.
  return Modify([](WindowObject&) {}) ? TRUE : FALSE;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs synchronously through DispatchMessage, so a call from a thread that does not own the
  // window returns 0 without running anything.
  return DispatchMessage(MSG{m_hWnd, message, wParam, lParam});
}

BOOL CWnd::SubclassDlgItem(int id, CWnd* parent) {
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  WindowObject* p = parent ? wm.Find(parent->m_hWnd) : nullptr;
  WindowObject* child = p ? p->Child(id) : nullptr;
  // Fails when the parent is null or unknown, when it has no such child, or when another object is
  // already attached.
  if (!child || child->attached) return FALSE;
  child->attached = this;
  m_hWnd = child->state.hwnd;
  return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchToMap(message, wParam, lParam, &result)) return result;
  return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A control's notification goes on to its parent, as a control's WM_COMMAND does.
  if (message == WM_COMMAND) {
    // The climb repeats at each level until an object's map handles the command or no parent
    // object remains; other messages return 0.
    if (CWnd* parent = GetParent()) return parent->WindowProc(message, wParam, lParam);
  }
  return 0;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowManager::Instance().Post(hwnd, message, wParam, lParam) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND dialog, int id) {
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  WindowObject* w = wm.Find(dialog);
  WindowObject* child = w ? w->Child(id) : nullptr;
  return child ? child->state.hwnd : nullptr;
}

BOOL ShowWindow(HWND hwnd, int nCmdShow) {
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  WindowObject* w = wm.Find(hwnd);
  if (!w) return FALSE;
  BOOL wasVisible = w->state.visible ? TRUE : FALSE;
  // Any command other than SW_HIDE shows the window, and the WS_VISIBLE style bit follows the
  // flag.
  bool visible = nCmdShow != SW_HIDE;
  if (w->state.visible != visible) {
    w->state.visible = visible;
    if (visible) w->state.style |= WS_VISIBLE; else w->state.style &= ~WS_VISIBLE;
    wm.Changed(w);
  }
  // Returns the earlier visibility: two SW_SHOW calls return FALSE and then TRUE, and only the
  // first notifies the renderer.
  return wasVisible;
}

BOOL EnableWindow(HWND hwnd, BOOL bEnable) {
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  WindowObject* w = wm.Find(hwnd);
  if (!w) return FALSE;
  // Returns TRUE when the window was disabled before the call, whatever bEnable asks for.
  BOOL wasDisabled = w->state.enabled ? FALSE : TRUE;
  if (w->state.enabled != (bEnable != FALSE)) {
    w->state.enabled = bEnable != FALSE;
    wm.Changed(w);
  }
  return wasDisabled;
}

BOOL IsWindow(HWND hwnd) { return WindowManager::Instance().Find(hwnd) ? TRUE : FALSE; }

LRESULT DispatchMessage(const MSG& msg) {
  CWnd* target = nullptr;
  {
    auto& wm = WindowManager::Instance();
    std::lock_guard lock(wm.Mutex());
    WindowObject* w = wm.Find(msg.hwnd);
    // A message for a window owned by another thread is dropped with 0.
    if (!w || w->owner != std::this_thread::get_id()) return 0;
    target = w->attached;
    // A control without an object of its own passes its commands to its dialog.
    if (!target && msg.message == WM_COMMAND && w->parent) target = w->parent->attached;
  }
  // The handler runs after the lock's scope has ended, so other threads are not held up while it
  // runs.
  return target ? target->WindowProc(msg.message, msg.wParam, msg.lParam) : 0;
}
