#pragma once
// The seam between the framework and whatever shows its windows. The framework owns all window
// state; a renderer mirrors snapshots of it and reports the user's input through ui::input.
//
// Notifications are made with the framework's lock held, from whichever thread changed the state:
// a renderer must not block in them and must not call back into the framework before returning.
#include <optional>
#include <string>

#include "platform/ui/WindowState.h"

class IRenderer {
 public:
  virtual ~IRenderer() = default;
  // A top-level window (dialog, message box, file dialog) became visible.
  virtual void WindowOpened(HWND topLevel) = 0;
  // Something in a visible top-level window or one of its controls changed.
  virtual void WindowChanged(HWND topLevel) = 0;
  // A top-level window was closed; its handle is no longer valid.
  virtual void WindowClosed(HWND topLevel) = 0;
};

namespace ui {

// Installs the renderer for the whole process (null: windows are not shown).
void SetRenderer(IRenderer* renderer);

// A copy of a top-level window's state with its controls; nullopt once the window is gone.
std::optional<WindowState> Snapshot(HWND topLevel);

}  // namespace ui

// What a user can do to the windows. Every call refuses what a user could not do: typing into a
// disabled or read-only control, clicking a hidden or disabled one. Thread-safe; the resulting
// messages go to the queue of the thread that owns the window.
namespace ui::input {

bool TypeText(HWND dialog, int controlId, const std::wstring& text);
bool Click(HWND dialog, int controlId);
bool Focus(HWND dialog, int controlId);
bool SetSelection(HWND dialog, int controlId, int start, int end);
// Escape: the cancel command.
bool Escape(HWND dialog);
// Return: the default push button, unless a multi-line edit that wants returns has the focus.
bool Enter(HWND dialog);
// The close box of a window that has one.
bool Close(HWND dialog);
// The answer to a file dialog: a full path, or nullopt for Cancel.
bool AnswerFileDialog(HWND dialog, const std::optional<std::wstring>& path);
// The window was minimised or restored.
bool SetIconic(HWND dialog, bool iconic);

}  // namespace ui::input
