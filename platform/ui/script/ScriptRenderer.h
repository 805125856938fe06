#pragma once
// A renderer without a display, for tests: it keeps track of the open windows and lets a test find a
// dialog, message box or file dialog, read any control's state and act as a user would (through
// ui::input). Every wait is bounded, so a test that goes wrong fails instead of hanging.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Renderer.h"

namespace ui::script {

using std::chrono::milliseconds;
inline constexpr milliseconds kDefaultWait{10000};

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::wstring caption;
  std::wstring text;
  UINT type = 0;  // MB_* buttons and icon
  UINT Icon() const { return type & MB_ICONMASK; }
  UINT Buttons() const { return type & MB_TYPEMASK; }
};

class ScriptRenderer : public IRenderer {
 public:
  // Installs itself as the process's renderer for its lifetime.
  ScriptRenderer();
  ~ScriptRenderer() override;
  // The renderer installed now, if it is a script renderer.
  static ScriptRenderer* Current();

  // Cancels or dismisses every open window, for a test that ends early and must not leave a thread
  // waiting in a dialog.
  void CloseEverything();

  void WindowOpened(HWND topLevel) override;
  void WindowChanged(HWND topLevel) override;
  void WindowClosed(HWND topLevel) override;

  // Open top-level windows, oldest first.
  std::vector<HWND> OpenWindows();
  // The newest open window that matches, waiting for one; null after the time-out.
  HWND WaitForWindow(const std::function<bool(const WindowState&)>& match, milliseconds timeout = kDefaultWait);
  HWND WaitForDialog(UINT templateId, milliseconds timeout = kDefaultWait);
  HWND WaitForFileDialog(milliseconds timeout = kDefaultWait);
  // The next message box, read; its hwnd is null after the time-out.
  MessageBoxInfo WaitForMessageBox(milliseconds timeout = kDefaultWait);
  // Waits for a message box, clicks `button` (IDOK, IDYES, IDNO) and returns what it said.
  MessageBoxInfo AnswerMessageBox(int button = IDOK, milliseconds timeout = kDefaultWait);
  bool WaitForClosed(HWND topLevel, milliseconds timeout = kDefaultWait);
  // Waits until the predicate holds for the window's state; re-checked at every change.
  bool WaitUntil(HWND topLevel, const std::function<bool(const WindowState&)>& predicate,
                 milliseconds timeout = kDefaultWait);
  // Waits until no window is open at all.
  bool WaitForNoWindows(milliseconds timeout = kDefaultWait);
  // Makes sure that no message box is open now or opens within `settle`.
  bool NoMessageBoxWithin(milliseconds settle);

  std::optional<WindowState> State(HWND topLevel) { return ui::Snapshot(topLevel); }
  // A control's state; an empty state (id 0) when the window or control is gone.
  WindowState Control(HWND dialog, int controlId);

  // The user's actions.
  bool Type(HWND dialog, int controlId, const std::wstring& text) { return ui::input::TypeText(dialog, controlId, text); }
  bool Click(HWND dialog, int controlId) { return ui::input::Click(dialog, controlId); }
  bool Focus(HWND dialog, int controlId) { return ui::input::Focus(dialog, controlId); }
  bool Escape(HWND dialog) { return ui::input::Escape(dialog); }
  bool Enter(HWND dialog) { return ui::input::Enter(dialog); }
  bool Close(HWND dialog) { return ui::input::Close(dialog); }
  bool AnswerFileDialog(HWND dialog, const std::optional<std::wstring>& path) {
    return ui::input::AnswerFileDialog(dialog, path);
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<HWND> m_open;
  std::vector<HWND> m_seenMessageBoxes;
  unsigned long m_changes = 0;
};

}  // namespace ui::script
