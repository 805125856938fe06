/*
 * Connects renderers to the framework: SetRenderer and Snapshot forward to the WindowManager, and
 * the ui::input functions act out a user's input. Each input call locks the framework through
 * Reach and keeps the lock until it returns. It refuses a target the user could not reach, then
 * changes the state directly and reports it with Changed. Clicks, keys and answers become messages
 * posted to the dialog, so their handlers run later on the thread that owns it.
 */
#include <algorithm>

#include "platform/ui/CFileDialog.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/WindowManager.h"

namespace ui {

void SetRenderer(IRenderer* renderer) { WindowManager::Instance().SetRenderer(renderer); }

std::optional<WindowState> Snapshot(HWND topLevel) { return WindowManager::Instance().Snapshot(topLevel); }

}  // namespace ui

namespace ui::input {

namespace {

struct Target {
  // The lock moves with the Target, so the state stays locked until the caller's Target is
  // destroyed.
  std::unique_lock<std::recursive_mutex> lock;
  WindowObject* dialog = nullptr;
  WindowObject* control = nullptr;
};

// The dialog and its control, locked, when a user could reach the control: the dialog is shown and
// both are visible and enabled.
Target Reach(HWND dialog, int controlId) {
  auto& wm = WindowManager::Instance();
  Target t{std::unique_lock(wm.Mutex())};
  WindowObject* d = wm.Find(dialog);
  if (!d || d->parent || !d->shown || !d->state.enabled) return t;
  // A control id of 0 asks for the dialog alone and leaves control null.
  WindowObject* c = controlId ? d->Child(controlId) : nullptr;
  if (controlId && (!c || !c->state.visible || !c->state.enabled)) return t;
  t.dialog = d;
  t.control = c;
  return t;
}

void PostCommand(WindowObject* dialog, int id, HWND from) {
  // The low word carries the id and the high word BN_CLICKED; lParam is the control's handle, or
  // null when the command comes from a key.
  WindowManager::Instance().Post(dialog->state.hwnd, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(from));
}

}  // namespace

bool TypeText(HWND dialog, int controlId, const std::wstring& text) {
  Target t = Reach(dialog, controlId);
  if (!t.control) return false;
  WindowState& s = t.control->state;
  if ((s.kind != WindowKind::Edit && s.kind != WindowKind::RichEdit) || s.readOnly) return false;
  std::wstring value = text;
  // A single-line control drops line breaks, and the limit then truncates: with a limit of 3,
  // "ab\ncd" becomes "abcd" and then "abc".
  if (!s.multiLine) value.erase(std::remove_if(value.begin(), value.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }),
                                value.end());
  // The control refuses what goes past its limit.
  if (s.textLimit > 0 && value.size() > static_cast<size_t>(s.textLimit)) value.resize(static_cast<size_t>(s.textLimit));
  // Unchanged text is accepted without notification and does not set the modified flag.
  if (s.text == value) return true;
  s.text = value;
  if (s.kind == WindowKind::RichEdit) s.rich = RichText{value, {}};
  s.selStart = s.selEnd = static_cast<int>(value.size());
  s.modified = true;
  t.dialog->state.focusId = controlId;
  WindowManager::Instance().Changed(t.control);
  return true;
}

bool Click(HWND dialog, int controlId) {
  Target t = Reach(dialog, controlId);
  if (!t.control) return false;
  auto& wm = WindowManager::Instance();
  WindowState& s = t.control->state;
  switch (s.kind) {
    case WindowKind::CheckBox:
      s.check = s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      wm.Changed(t.control);
      break;
    case WindowKind::RadioButton: {
      // Checks this button and clears the others of its group.
      auto& kids = t.dialog->children;
      // The group runs back from this button to the nearest radio button with WS_GROUP, or to
      // where the radio buttons stop. From there it runs forward until the next WS_GROUP or a
      // control of another kind. Clicking C in A(WS_GROUP), B, C, D(WS_GROUP) checks C, clears A
      // and B, and leaves D alone.
      auto self = std::find_if(kids.begin(), kids.end(), [&](const auto& c) { return c.get() == t.control; });
      auto first = self;
      while (first != kids.begin() && !((*first)->state.style & WS_GROUP) &&
             (*(first - 1))->state.kind == WindowKind::RadioButton)
        --first;
      for (auto it = first; it != kids.end(); ++it) {
        if (it != first && ((*it)->state.kind != WindowKind::RadioButton || ((*it)->state.style & WS_GROUP))) break;
        int check = it == self ? BST_CHECKED : BST_UNCHECKED;
        if ((*it)->state.check != check) {
          (*it)->state.check = check;
          wm.Changed(it->get());
        }
      }
      break;
    }
    case WindowKind::PushButton:
      break;
    default:
      // Statics, edits and progress bars take no click and post nothing.
      return false;
  }
  t.dialog->state.focusId = controlId;
  PostCommand(t.dialog, controlId, s.hwnd);
  return true;
}

bool Focus(HWND dialog, int controlId) {
  Target t = Reach(dialog, controlId);
  if (!t.control) return false;
  t.dialog->state.focusId = controlId;
  WindowManager::Instance().Changed(t.dialog);
  return true;
}

bool SetSelection(HWND dialog, int controlId, int start, int end) {
  Target t = Reach(dialog, controlId);
  if (!t.control) return false;
  WindowState& s = t.control->state;
  const int length = static_cast<int>(s.text.size());
  // Both ends are clamped separately and not reordered: (5, -2) on "abc" gives a start of 3 and an
  // end of 0.
  s.selStart = std::clamp(start, 0, length);
  s.selEnd = std::clamp(end, 0, length);
  WindowManager::Instance().Changed(t.control);
  return true;
}

bool Escape(HWND dialog) {
  Target t = Reach(dialog, 0);
  if (!t.dialog) return false;
  // A disabled Cancel button keeps Escape from cancelling.
  if (WindowObject* cancel = t.dialog->Child(IDCANCEL); cancel && !cancel->state.enabled) return false;
  PostCommand(t.dialog, IDCANCEL, nullptr);
  return true;
}

bool Enter(HWND dialog) {
  Target t = Reach(dialog, 0);
  if (!t.dialog) return false;
  if (WindowObject* focused = t.dialog->Child(t.dialog->state.focusId)) {
    const WindowState& f = focused->state;
    // Returns false without posting, since the edit keeps the Return.
    if (f.kind == WindowKind::Edit && f.multiLine && (f.style & ES_WANTRETURN)) return false;
    if (f.kind == WindowKind::PushButton && f.enabled && f.visible) {
      PostCommand(t.dialog, f.id, f.hwnd);
      return true;
    }
  }
  for (auto& c : t.dialog->children) {
    // Only the first default button in child order counts; a disabled or hidden one refuses Return
    // instead of falling through to OK.
    if (c->state.isDefault) {
      if (!c->state.enabled || !c->state.visible) return false;
      PostCommand(t.dialog, c->state.id, c->state.hwnd);
      return true;
    }
  }
  // Without a default button Return means OK, as long as an OK button does not refuse it.
  if (WindowObject* ok = t.dialog->Child(IDOK); ok && !ok->state.enabled) return false;
  PostCommand(t.dialog, IDOK, nullptr);
  return true;
}

bool Close(HWND dialog) {
  Target t = Reach(dialog, 0);
  // The close box posts WM_CLOSE, which the dialog's own WindowProc interprets.
  if (!t.dialog || !(t.dialog->state.style & WS_SYSMENU)) return false;
  WindowManager::Instance().Post(dialog, WM_CLOSE, 0, 0);
  return true;
}

bool AnswerFileDialog(HWND dialog, const std::optional<std::wstring>& path) {
  Target t = Reach(dialog, 0);
  if (!t.dialog || t.dialog->state.kind != WindowKind::FileDialog) return false;
  // The path is stored before the answer is posted, so the handler of UIM_FILE_DIALOG_ANSWER can
  // read it; wParam is 1 for a path and 0 for Cancel.
  t.dialog->chosenPath = path;
  WindowManager::Instance().Post(dialog, UIM_FILE_DIALOG_ANSWER, path ? 1 : 0, 0);
  return true;
}

bool SetIconic(HWND dialog, bool iconic) {
  // This call skips Reach, so hidden and disabled top-level windows can be minimised too, and no
  // change is reported.
  auto& wm = WindowManager::Instance();
  std::lock_guard lock(wm.Mutex());
  WindowObject* d = wm.Find(dialog);
  if (!d || d->parent) return false;
  d->iconic = iconic;
  return true;
}

}  // namespace ui::input
