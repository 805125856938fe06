#include "platform/ui/gtk/GtkRenderer.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <future>

#include "platform/os/TextConvert.h"
#include "platform/ui/gtk/GtkDialogWindow.h"
#include "platform/ui/gtk/GtkFileChooserWindow.h"
#include "platform/ui/gtk/GtkMessageBoxWindow.h"

namespace gtkui {

// A Flush in progress: the windows whose next drawing it waits for.
struct FlushWait {
  std::set<GtkWidget*> pending;
  std::function<void()> done;
};

}  // namespace gtkui

namespace {

// Tells a waiting thread that work queued for the GTK thread is done; shared, so that a waiter that
// gave up leaves nothing dangling behind.
struct Completion {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;

  void Finish() {
    std::lock_guard lock(mutex);
    done = true;
    cv.notify_all();
  }
  bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex);
    return cv.wait_until(lock, deadline, [this] { return done; });
  }
};

}  // namespace

GtkRenderer::GtkRenderer() = default;

GtkRenderer::~GtkRenderer() {
  if (!Running()) return;
  Post(Event{EventType::Task, nullptr, [this] {
               // Windows go before the loop ends, while GTK can still take them down.
               m_flushes.clear();
               m_windows.clear();
               gtk_main_quit();
             }});
  m_thread.join();
}

bool GtkRenderer::Start() {
  if (Running()) return true;
  std::promise<bool> started;
  std::future<bool> result = started.get_future();
  m_thread = std::thread([this, &started] { Run([&started](bool ok) { started.set_value(ok); }); });
  if (result.get()) return true;
  m_thread.join();
  return false;
}

bool GtkRenderer::Running() const {
  std::lock_guard lock(m_queueMutex);
  return m_running;
}

void GtkRenderer::Run(std::function<void(bool)> started) {
  // setlocale is the program's, made on its main thread; GTK calling it here would race with it.
  gtk_disable_setlocale();
  if (!g_get_prgname()) g_set_prgname(program_invocation_short_name);
  if (!gtk_init_check(nullptr, nullptr)) {
    started(false);
    return;
  }
  {
    std::lock_guard lock(m_queueMutex);
    m_gtkThread = std::this_thread::get_id();
    m_running = true;
  }
  started(true);
  gtk_main();
  std::lock_guard lock(m_queueMutex);
  m_running = false;
  m_queue.clear();
  if (m_soonScheduled) g_source_remove(m_soonSource);
  if (m_changesScheduled) g_source_remove(m_changesSource);
  m_soonScheduled = m_changesScheduled = false;
}

// ---- Notifications: any thread, the framework's lock held. Queue and return.

void GtkRenderer::WindowOpened(HWND topLevel) { Post(Event{EventType::Opened, topLevel, {}}); }

void GtkRenderer::WindowChanged(HWND topLevel) {
  {
    std::lock_guard lock(m_queueMutex);
    // One pending change is enough: the GTK thread reads the state as it is when it gets there.
    if (!m_changePending.insert(topLevel).second) return;
  }
  Post(Event{EventType::Changed, topLevel, {}});
}

void GtkRenderer::WindowClosed(HWND topLevel) { Post(Event{EventType::Closed, topLevel, {}}); }

void GtkRenderer::Post(Event event) {
  std::lock_guard lock(m_queueMutex);
  if (!m_running) {
    if (event.type == EventType::Changed) m_changePending.erase(event.hwnd);
    return;
  }
  const bool change = event.type == EventType::Changed;
  m_queue.push_back(std::move(event));
  if (!change) {
    if (!m_soonScheduled) {
      m_soonScheduled = true;
      m_soonSource = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkRenderer::DrainSoon, this, nullptr);
    }
    return;
  }
  if (m_changesScheduled) return;
  // A worker may change the window thousands of times a second (a pass over a long list of small
  // files): mirroring each would keep this thread busy, and a core from the worker, for pictures
  // that are never seen. Changes are mirrored at most once a frame.
  constexpr auto kFrame = std::chrono::milliseconds(16);
  const auto since = std::chrono::steady_clock::now() - m_lastDrain;
  m_changesScheduled = true;
  if (since >= kFrame) {
    m_changesSource = g_idle_add_full(G_PRIORITY_DEFAULT, &GtkRenderer::DrainChanges, this, nullptr);
  } else {
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kFrame - since);
    m_changesSource = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(wait.count()),
                                         &GtkRenderer::DrainChanges, this, nullptr);
  }
}

bool GtkRenderer::Call(std::function<void()> fn, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  {
    std::lock_guard lock(m_queueMutex);
    if (!m_running || std::this_thread::get_id() == m_gtkThread) return false;
  }
  auto completion = std::make_shared<Completion>();
  Post(Event{EventType::Task, nullptr, [fn = std::move(fn), completion] {
               fn();
               completion->Finish();
             }});
  return completion->WaitUntil(deadline);
}

// ---- The GTK thread.

int GtkRenderer::DrainSoon(void* self) {
  auto* renderer = static_cast<GtkRenderer*>(self);
  {
    std::lock_guard lock(renderer->m_queueMutex);
    renderer->m_soonScheduled = false;
  }
  renderer->DrainQueue();
  return G_SOURCE_REMOVE;
}

int GtkRenderer::DrainChanges(void* self) {
  auto* renderer = static_cast<GtkRenderer*>(self);
  {
    std::lock_guard lock(renderer->m_queueMutex);
    renderer->m_changesScheduled = false;
  }
  renderer->DrainQueue();
  return G_SOURCE_REMOVE;
}

void GtkRenderer::DrainQueue() {
  std::vector<Event> events;
  {
    std::lock_guard lock(m_queueMutex);
    events.swap(m_queue);
    // Changes that come from here on queue again, and are mirrored after these.
    m_changePending.clear();
    m_lastDrain = std::chrono::steady_clock::now();
  }
  for (const Event& e : events) Handle(e);
}

void GtkRenderer::Handle(const Event& event) {
  switch (event.type) {
    case EventType::Opened: Open(event.hwnd); break;
    case EventType::Changed: Mirror(event.hwnd, false); break;
    case EventType::Refresh: Mirror(event.hwnd, true); break;
    case EventType::Closed: Close(event.hwnd); break;
    case EventType::Task: event.task(); break;
  }
}

void* GtkRenderer::ParentForNewWindow() const {
  for (auto it = m_openOrder.rbegin(); it != m_openOrder.rend(); ++it) {
    auto w = m_windows.find(*it);
    if (w != m_windows.end() && w->second->Showing()) return w->second->Window();
  }
  return nullptr;
}

void GtkRenderer::Open(HWND hwnd) {
  if (m_windows.count(hwnd)) return;
  std::optional<WindowState> state = ui::Snapshot(hwnd);
  if (!state) return;  // closed before the GTK thread got to it
  auto* parent = static_cast<GtkWindow*>(ParentForNewWindow());
  std::unique_ptr<gtkui::GtkTopLevel> window;
  switch (state->kind) {
    case WindowKind::MessageBox:
      window = std::make_unique<gtkui::GtkMessageBoxWindow>(*state, parent);
      break;
    case WindowKind::FileDialog:
      window = std::make_unique<gtkui::GtkFileChooserWindow>(*state, parent);
      break;
    default:
      window = std::make_unique<gtkui::GtkDialogWindow>(*state, parent, [this, hwnd] {
        Post(Event{EventType::Refresh, hwnd, {}});
      });
      break;
  }
  g_signal_connect_after(window->Window(), "draw", G_CALLBACK(&GtkRenderer::OnDraw), this);
  gtkui::GtkTopLevel& shown = *window;
  m_windows[hwnd] = std::move(window);
  m_openOrder.push_back(hwnd);
  shown.Mirror(*state, true);
  m_mirroredGeneration[hwnd] = state->generation;
}

void GtkRenderer::Mirror(HWND hwnd, bool force) {
  auto it = m_windows.find(hwnd);
  if (it == m_windows.end()) return;
  std::optional<WindowState> state = ui::Snapshot(hwnd);
  if (!state) return;  // its Closed is on the way
  if (!force && m_mirroredGeneration[hwnd] == state->generation) return;
  it->second->Mirror(*state, force);
  m_mirroredGeneration[hwnd] = state->generation;
}

void GtkRenderer::Close(HWND hwnd) {
  auto it = m_windows.find(hwnd);
  if (it == m_windows.end()) return;
  Drawn(GTK_WIDGET(it->second->Window()));  // nobody waits for a window that is gone
  m_windows.erase(it);
  m_mirroredGeneration.erase(hwnd);
  m_openOrder.erase(std::remove(m_openOrder.begin(), m_openOrder.end(), hwnd), m_openOrder.end());
}

// ---- Flush.

bool GtkRenderer::Flush(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto drawn = std::make_shared<Completion>();
  if (!Call([this, drawn] { StartFlush([drawn] { drawn->Finish(); }); }, timeout)) return false;
  return drawn->WaitUntil(deadline);
}

void GtkRenderer::StartFlush(std::function<void()> done) {
  auto wait = std::make_shared<gtkui::FlushWait>();
  wait->done = std::move(done);
  for (const auto& [hwnd, window] : m_windows) {
    GtkWidget* widget = GTK_WIDGET(window->Window());
    GdkWindow* gdk = gtk_widget_get_window(widget);
    const bool iconified = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED);
    if (!window->Showing() || iconified) continue;
    wait->pending.insert(widget);
    gtk_widget_queue_draw(widget);
  }
  if (wait->pending.empty())
    FinishFlush(wait);
  else
    m_flushes.push_back(wait);
}

int GtkRenderer::OnDraw(void* window, void*, void* self) {
  static_cast<GtkRenderer*>(self)->Drawn(window);
  return FALSE;
}

void GtkRenderer::Drawn(void* window) {
  for (auto it = m_flushes.begin(); it != m_flushes.end();) {
    (*it)->pending.erase(static_cast<GtkWidget*>(window));
    if ((*it)->pending.empty()) {
      FinishFlush(*it);
      it = m_flushes.erase(it);
    } else {
      ++it;
    }
  }
}

void GtkRenderer::FinishFlush(const std::shared_ptr<gtkui::FlushWait>& wait) {
  // The frame being drawn reaches the X server once the paint that raised "draw" has ended; an idle
  // comes after it, and the display's round trip makes sure the server has taken it.
  auto* done = new std::function<void()>(wait->done);
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer data) -> gboolean {
        gdk_display_sync(gdk_display_get_default());
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      done, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// ---- Read-back.

std::optional<GtkWindowView> GtkRenderer::ReadWindow(HWND topLevel, std::chrono::milliseconds timeout) {
  auto result = std::make_shared<std::optional<GtkWindowView>>();
  bool ran = Call(
      [this, topLevel, result] {
        auto it = m_windows.find(topLevel);
        if (it == m_windows.end()) return;
        GtkWindow* window = it->second->Window();
        GtkWindowView view;
        const char* title = gtk_window_get_title(window);
        view.title = Utf8ToWide(title ? title : "");
        view.visible = it->second->Showing();
        view.modal = gtk_window_get_modal(window);
        view.deletable = gtk_window_get_deletable(window);
        view.resizable = gtk_window_get_resizable(window);
        view.skipTaskbar = gtk_window_get_skip_taskbar_hint(window);
        view.width = gtk_widget_get_allocated_width(GTK_WIDGET(window));
        view.height = gtk_widget_get_allocated_height(GTK_WIDGET(window));
        if (GdkPixbuf* icon = gtk_window_get_icon(window)) view.iconWidth = gdk_pixbuf_get_width(icon);
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        if (gdk && GDK_IS_X11_WINDOW(gdk)) view.xid = gdk_x11_window_get_xid(gdk);
        *result = view;
      },
      timeout);
  return ran ? *result : std::nullopt;
}

std::vector<HWND> GtkRenderer::ShownWindows(std::chrono::milliseconds timeout) {
  auto result = std::make_shared<std::vector<HWND>>();
  bool ran = Call([this, result] { *result = m_openOrder; }, timeout);
  return ran ? *result : std::vector<HWND>{};
}

std::optional<GtkControlView> GtkRenderer::ReadControl(HWND topLevel, int controlId,
                                                       std::chrono::milliseconds timeout) {
  auto result = std::make_shared<std::optional<GtkControlView>>();
  bool ran = Call(
      [this, topLevel, controlId, result] {
        auto it = m_windows.find(topLevel);
        if (it != m_windows.end()) *result = it->second->ReadControl(controlId);
      },
      timeout);
  return ran ? *result : std::nullopt;
}
