/*
 * Holds every window as a tree of WindowObjects, with top-levels owned by m_topLevels, controls by
 * their top-level, and all of them indexed by handle in m_windows. CreateFromTemplate builds a
 * hidden tree, Show hands it to the renderer, Changed and Destroy keep the renderer informed,
 * Snapshot copies state out and Post routes a message to the owner's queue. Each public method
 * takes the recursive lock, so nested calls such as Show's Find do not deadlock.
 */
#include "platform/ui/WindowManager.h"

#include <algorithm>

#include "platform/ui/CWnd.h"
#include "platform/ui/ThreadMessageQueue.h"

// Linear search in template order; with duplicate ids the first control wins.
WindowObject* WindowObject::Child(int id) {
  for (auto& c : children)
    if (c->state.id == id) return c.get();
  return nullptr;
}

WindowObject* WindowObject::TopLevel() {
  WindowObject* w = this;
  while (w->parent) w = w->parent;
  return w;
}

WindowManager& WindowManager::Instance() {
  static WindowManager* instance = new WindowManager;  // outlives every thread that may still post
  return *instance;
}

WindowObject* WindowManager::Find(HWND hwnd) {
  std::lock_guard lock(m_mutex);
  auto it = m_windows.find(hwnd);
  return it == m_windows.end() ? nullptr : it->second;
}

// The caller must hold m_mutex. Handles step by 0x10 from 0x1000 and are never given out twice: a
// first dialog with two controls gets 0x1000, and its controls get 0x1010 and 0x1020.
HWND WindowManager::NewHandle(WindowObject* window) {
  HWND h = reinterpret_cast<HWND>(m_nextHandle);
  m_nextHandle += 0x10;
  m_windows[h] = window;
  window->state.hwnd = h;
  return h;
}

namespace {

WindowKind KindOf(const DialogItemTemplate& item) {
  switch (item.cls) {
    case ControlClass::Edit: return WindowKind::Edit;
    case ControlClass::Static: return WindowKind::Static;
    case ControlClass::Progress: return WindowKind::Progress;
    case ControlClass::RichEdit: return WindowKind::RichEdit;
    case ControlClass::Button:
      // The button kind sits in the low four style bits; BS_PUSHBUTTON and BS_DEFPUSHBUTTON both
      // map to PushButton.
      switch (item.style & BS_TYPEMASK) {
        case BS_AUTOCHECKBOX: return WindowKind::CheckBox;
        case BS_AUTORADIOBUTTON: return WindowKind::RadioButton;
        case BS_GROUPBOX: return WindowKind::GroupBox;
        default: return WindowKind::PushButton;
      }
  }
  return WindowKind::Static;
}

}  // namespace

bool WindowManager::CanCreate(const DialogTemplate& tmpl) const {
  for (const auto& item : tmpl.items) {
    if (item.cls == ControlClass::Progress && !m_progressRegistered) return false;
    if (item.cls == ControlClass::RichEdit && !m_richEditRegistered) return false;
  }
  return true;
}

HWND WindowManager::CreateFromTemplate(const DialogTemplate& tmpl, WindowKind kind, CWnd* attached) {
  std::lock_guard lock(m_mutex);
  auto top = std::make_unique<WindowObject>();
  top->owner = std::this_thread::get_id();
  top->attached = attached;
  WindowState& s = top->state;
  s.id = static_cast<int>(tmpl.id);
  s.kind = kind;
  s.style = tmpl.style;
  s.cx = tmpl.cx;
  s.cy = tmpl.cy;
  s.text = tmpl.caption ? tmpl.caption : L"";
  s.fontName = tmpl.fontName ? tmpl.fontName : L"";
  s.pointSize = tmpl.pointSize;
  s.visible = false;
  NewHandle(top.get());
  for (const auto& item : tmpl.items) {
    auto child = std::make_unique<WindowObject>();
    child->owner = top->owner;
    child->parent = top.get();
    WindowState& c = child->state;
    c.id = item.id;
    c.kind = KindOf(item);
    // Controls always carry WS_CHILD, and WS_VISIBLE unless the template hides them, whatever the
    // template's own style bits say.
    c.style = item.style | WS_CHILD | (item.hidden ? 0 : WS_VISIBLE);
    c.x = item.x;
    c.y = item.y;
    c.cx = item.cx;
    c.cy = item.cy;
    c.text = item.caption ? item.caption : L"";
    c.visible = !item.hidden;
    c.enabled = !(item.style & WS_DISABLED);
    c.isDefault = item.cls == ControlClass::Button && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    c.readOnly = (item.cls == ControlClass::Edit || item.cls == ControlClass::RichEdit) && (item.style & ES_READONLY);
    c.multiLine = (item.cls == ControlClass::Edit || item.cls == ControlClass::RichEdit) && (item.style & ES_MULTILINE);
    if (item.cls == ControlClass::Edit && (item.style & ES_PASSWORD)) c.passwordChar = L'\x25CF';
    NewHandle(child.get());
    top->children.push_back(std::move(child));
  }
  HWND h = s.hwnd;
  m_topLevels.push_back(std::move(top));
  return h;
}

void WindowManager::Destroy(HWND topLevel) {
  std::lock_guard lock(m_mutex);
  auto it = std::find_if(m_topLevels.begin(), m_topLevels.end(),
                         [&](const auto& w) { return w->state.hwnd == topLevel; });
  if (it == m_topLevels.end()) return;
  WindowObject* top = it->get();
  bool wasShown = top->shown;
  for (auto& c : top->children) {
    // Attached objects that outlive the window see a null handle instead of one that Find no
    // longer resolves.
    if (c->attached) c->attached->m_hWnd = nullptr;
    m_windows.erase(c->state.hwnd);
  }
  if (top->attached) top->attached->m_hWnd = nullptr;
  m_windows.erase(topLevel);
  // Moved out before the erase, so the tree is destroyed when the function returns, after the
  // renderer has been told.
  std::unique_ptr<WindowObject> doomed = std::move(*it);
  m_topLevels.erase(it);
  if (wasShown && m_renderer) m_renderer->WindowClosed(topLevel);
}

void WindowManager::Show(HWND topLevel) {
  std::lock_guard lock(m_mutex);
  WindowObject* w = Find(topLevel);
  if (!w || w->shown) return;
  w->shown = true;
  w->state.visible = true;
  ++w->state.generation;
  if (m_renderer) m_renderer->WindowOpened(topLevel);
}

void WindowManager::Changed(WindowObject* window) {
  std::lock_guard lock(m_mutex);
  ++window->state.generation;
  WindowObject* top = window->TopLevel();
  // A control's change also bumps its top-level's generation, so a renderer that compares only the
  // top-level's number still sees it.
  if (top != window) ++top->state.generation;
  if (top->shown && m_renderer) m_renderer->WindowChanged(top->state.hwnd);
}

// A control's handle snapshots its whole top-level; the copy fills children, which the live state
// leaves empty, and stays valid after the lock is released.
std::optional<WindowState> WindowManager::Snapshot(HWND topLevel) {
  std::lock_guard lock(m_mutex);
  WindowObject* w = Find(topLevel);
  if (!w) return std::nullopt;
  w = w->TopLevel();
  WindowState s = w->state;
  s.children.reserve(w->children.size());
  for (const auto& c : w->children) s.children.push_back(c->state);
  return s;
}

bool WindowManager::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadMessageQueue> queue;
  {
    std::lock_guard lock(m_mutex);
    WindowObject* w = Find(hwnd);
    if (!w) return false;
    // The registry lock is taken inside the manager's lock, and the queue is posted to only after
    // the manager's lock is released.
    queue = ThreadMessageQueue::ForThread(w->owner);
  }
  // False when the owning thread never made a queue or has already ended.
  if (!queue) return false;
  queue->Post(MSG{hwnd, message, wParam, lParam});
  return true;
}

void WindowManager::SetRenderer(IRenderer* renderer) {
  std::lock_guard lock(m_mutex);
  m_renderer = renderer;
}
