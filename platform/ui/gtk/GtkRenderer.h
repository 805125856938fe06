#pragma once
// The renderer that shows the framework's windows with GTK 3, on a thread of its own.
//
// Threads: Start() makes the GTK thread, which makes every GTK call. The framework's notifications
// (WindowOpened/Changed/Closed) come from any thread with the framework's lock held; they only queue
// the window's handle for the GTK thread, which then reads the window's state with ui::Snapshot and
// mirrors it into widgets. What the user does goes back through ui::input from the GTK thread.
// Flush, ReadWindow and ReadControl may be called from any thread but the GTK thread, and not while
// holding the framework's lock.
//
// One GtkRenderer per process. Uninstall it (ui::SetRenderer(nullptr)) before destroying it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/ui/Renderer.h"
#include "platform/ui/gtk/GtkViews.h"

namespace gtkui {
class GtkTopLevel;
struct FlushWait;
}  // namespace gtkui

class GtkRenderer : public IRenderer {
 public:
  static constexpr std::chrono::milliseconds kDefaultWait{10000};

  GtkRenderer();
  ~GtkRenderer() override;
  GtkRenderer(const GtkRenderer&) = delete;
  GtkRenderer& operator=(const GtkRenderer&) = delete;

  // Starts the GTK thread and opens the display; false when there is no display to open. The
  // process's locale is left as it is: a program sets it (setlocale) on its main thread before, so
  // that GTK's own texts (the file chooser's) speak the user's language.
  bool Start();
  bool Running() const;

  void WindowOpened(HWND topLevel) override;
  void WindowChanged(HWND topLevel) override;
  void WindowClosed(HWND topLevel) override;

  // Waits until the GTK thread has handled everything queued before the call and every shown window
  // has been drawn afresh and reached the display; false when that took longer than timeout.
  bool Flush(std::chrono::milliseconds timeout = kDefaultWait);

  // The windows shown now, oldest first.
  std::vector<HWND> ShownWindows(std::chrono::milliseconds timeout = kDefaultWait);
  // The widgets as they are now; nullopt for a window the renderer does not show (or on time-out).
  std::optional<GtkWindowView> ReadWindow(HWND topLevel, std::chrono::milliseconds timeout = kDefaultWait);
  std::optional<GtkControlView> ReadControl(HWND topLevel, int controlId,
                                            std::chrono::milliseconds timeout = kDefaultWait);

 private:
  enum class EventType { Opened, Changed, Refresh, Closed, Task };
  struct Event {
    EventType type;
    HWND hwnd = nullptr;
    std::function<void()> task;
  };

  // Any thread.
  void Post(Event event);
  // Runs fn on the GTK thread and waits for it; false on time-out or when GTK is not running.
  bool Call(std::function<void()> fn, std::chrono::milliseconds timeout);

  // GTK thread.
  void Run(std::function<void(bool)> started);
  // The two ways the queue is drained: soon (anything but a change), or for changes, at most once a
  // frame. Each clears its own schedule and drains the whole queue.
  static int DrainSoon(void* self);
  static int DrainChanges(void* self);
  void DrainQueue();
  void Handle(const Event& event);
  void Open(HWND hwnd);
  void Mirror(HWND hwnd, bool force);
  void Close(HWND hwnd);
  void StartFlush(std::function<void()> done);
  // A top-level window was drawn (its "draw" signal), or is gone.
  static int OnDraw(void* window, void* cairo, void* self);
  void Drawn(void* window);
  void FinishFlush(const std::shared_ptr<gtkui::FlushWait>& wait);
  void* ParentForNewWindow() const;

  std::thread m_thread;
  std::thread::id m_gtkThread;

  mutable std::mutex m_queueMutex;
  bool m_running = false;
  bool m_soonScheduled = false;
  unsigned m_soonSource = 0;
  bool m_changesScheduled = false;
  unsigned m_changesSource = 0;
  std::chrono::steady_clock::time_point m_lastDrain;
  std::vector<Event> m_queue;
  std::set<HWND> m_changePending;  // Changed events queued and not yet handled

  // GTK thread only.
  std::map<HWND, std::unique_ptr<gtkui::GtkTopLevel>> m_windows;
  std::map<HWND, int> m_mirroredGeneration;
  std::vector<HWND> m_openOrder;
  std::vector<std::shared_ptr<gtkui::FlushWait>> m_flushes;
};
