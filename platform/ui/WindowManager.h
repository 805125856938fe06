#pragma once
// The process's windows: their state, ownership by threads, and the handles that name them. Handles are
// never reused, so a message posted to a window that has gone is dropped instead of reaching another.
// Every access goes through the manager's lock.
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/WindowState.h"

class CWnd;

struct WindowObject {
  WindowState state;                                   // `children` is left empty here
  WindowObject* parent = nullptr;
  std::vector<std::unique_ptr<WindowObject>> children;  // template order
  std::thread::id owner;
  CWnd* attached = nullptr;           // the object that receives this window's messages
  std::unique_ptr<CWnd> wrapper;      // handed out by GetDlgItem when nothing is attached
  std::optional<std::wstring> chosenPath;  // a file dialog's pending answer
  bool shown = false;                 // top-level: the renderer knows it
  bool iconic = false;

  WindowObject* Child(int id);
  WindowObject* TopLevel();
};

class WindowManager {
 public:
  static WindowManager& Instance();

  std::recursive_mutex& Mutex() { return m_mutex; }

  // Both take the lock themselves; the returned pointer is valid while the caller holds the lock.
  WindowObject* Find(HWND hwnd);

  // Creates a hidden top-level window with the template's controls, owned by the calling thread.
  HWND CreateFromTemplate(const DialogTemplate& tmpl, WindowKind kind, CWnd* attached);
  void Destroy(HWND topLevel);

  // Shows a created top-level window to the renderer.
  void Show(HWND topLevel);
  // Records a change of this window's state and tells the renderer.
  void Changed(WindowObject* window);

  std::optional<WindowState> Snapshot(HWND topLevel);
  bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  void SetRenderer(IRenderer* renderer);
  // Control classes that must be registered before a dialog using them can be created.
  void RegisterProgressClass() { m_progressRegistered = true; }
  void RegisterRichEditClass() { m_richEditRegistered = true; }
  bool CanCreate(const DialogTemplate& tmpl) const;

 private:
  HWND NewHandle(WindowObject* window);

  std::recursive_mutex m_mutex;
  std::map<HWND, WindowObject*> m_windows;
  std::vector<std::unique_ptr<WindowObject>> m_topLevels;
  std::uintptr_t m_nextHandle = 0x1000;
  IRenderer* m_renderer = nullptr;
  bool m_progressRegistered = false;
  bool m_richEditRegistered = false;
};
