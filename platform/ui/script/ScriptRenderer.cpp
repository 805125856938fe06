/*
 * Keeps the list of open top-level windows under one mutex, counts every open, change and close,
 * and wakes all waiters through one condition variable. Waits that look at window contents
 * remember the count, release the mutex, take snapshots through ui::Snapshot and sleep only if the
 * count has not moved since, so a change made during a scan is not missed. Acting on windows goes
 * through ui::input.
 */
#include "platform/ui/script/ScriptRenderer.h"

#include <algorithm>
#include <atomic>

#include "platform/ui/MessageBox.h"

namespace ui::script {

namespace {
// How often WaitUntil runs its predicate again when no window changes.
constexpr milliseconds kRecheck{10};
// Atomic so that Current can be read on a thread other than the one that built the renderer.
std::atomic<ScriptRenderer*> g_current{nullptr};
}  // namespace

ScriptRenderer::ScriptRenderer() {
  ui::SetRenderer(this);
  g_current = this;
}

ScriptRenderer::~ScriptRenderer() {
  ui::SetRenderer(nullptr);
  g_current = nullptr;
}

ScriptRenderer* ScriptRenderer::Current() { return g_current; }

// Works on a copy of the list, so windows that close meanwhile do not disturb the loop; a window
// already gone yields no snapshot and is skipped. The No check comes before the message-box check,
// so a message box that offers No is answered No rather than OK.
void ScriptRenderer::CloseEverything() {
  for (HWND h : OpenWindows()) {
    auto state = ui::Snapshot(h);
    if (!state) continue;
    if (state->kind == WindowKind::FileDialog) ui::input::AnswerFileDialog(h, std::nullopt);
    else if (state->Child(IDNO)) ui::input::Click(h, IDNO);
    else if (state->kind == WindowKind::MessageBox) ui::input::Click(h, IDOK);
    else ui::input::Escape(h);
  }
}

void ScriptRenderer::WindowOpened(HWND topLevel) {
  {
    std::lock_guard lock(m_mutex);
    m_open.push_back(topLevel);
    // Every notification bumps the count that the waits compare against; notify_all runs after the
    // mutex is released.
    ++m_changes;
  }
  m_changed.notify_all();
}

void ScriptRenderer::WindowChanged(HWND) {
  {
    std::lock_guard lock(m_mutex);
    ++m_changes;
  }
  m_changed.notify_all();
}

void ScriptRenderer::WindowClosed(HWND topLevel) {
  {
    std::lock_guard lock(m_mutex);
    m_open.erase(std::remove(m_open.begin(), m_open.end(), topLevel), m_open.end());
    ++m_changes;
  }
  m_changed.notify_all();
}

std::vector<HWND> ScriptRenderer::OpenWindows() {
  std::lock_guard lock(m_mutex);
  return m_open;
}

HWND ScriptRenderer::WaitForWindow(const std::function<bool(const WindowState&)>& match, milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(m_mutex);
  for (;;) {
    // The count is taken before the scan, so a change during the scan makes the wait below return
    // at once and the scan run again. Newest windows are scanned first, and the fixed deadline
    // keeps wake-ups from extending the timeout.
    unsigned long seen = m_changes;
    std::vector<HWND> open = m_open;
    lock.unlock();  // snapshots take the framework's lock, which notifications hold before ours
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
      auto state = ui::Snapshot(*it);
      if (state && match(*state)) return *it;
    }
    lock.lock();
    if (!m_changed.wait_until(lock, deadline, [&] { return m_changes != seen; })) return nullptr;
  }
}

HWND ScriptRenderer::WaitForDialog(UINT templateId, milliseconds timeout) {
  return WaitForWindow([&](const WindowState& s) {
    return s.kind == WindowKind::Dialog && s.id == static_cast<int>(templateId);
  }, timeout);
}

HWND ScriptRenderer::WaitForFileDialog(milliseconds timeout) {
  return WaitForWindow([](const WindowState& s) { return s.kind == WindowKind::FileDialog; }, timeout);
}

MessageBoxInfo ScriptRenderer::WaitForMessageBox(milliseconds timeout) {
  HWND box = WaitForWindow([](const WindowState& s) { return s.kind == WindowKind::MessageBox; }, timeout);
  MessageBoxInfo info;
  // The box may have closed since it matched; the info then stays empty with a null hwnd.
  auto state = box ? ui::Snapshot(box) : std::nullopt;
  if (!state) return info;
  info.hwnd = box;
  info.caption = state->text;
  info.type = state->messageBoxType;
  if (const WindowState* text = state->Child(kMessageBoxTextId)) info.text = text->text;
  return info;
}

MessageBoxInfo ScriptRenderer::AnswerMessageBox(int button, milliseconds timeout) {
  MessageBoxInfo info = WaitForMessageBox(timeout);
  if (info.hwnd) {
    ui::input::Click(info.hwnd, button);
    // Its result is ignored, and the same timeout applies separately to each of the two waits.
    WaitForClosed(info.hwnd, timeout);
  }
  return info;
}

bool ScriptRenderer::WaitForClosed(HWND topLevel, milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  // True at once for a window that is not in the list or never was.
  return m_changed.wait_for(lock, timeout, [&] {
    return std::find(m_open.begin(), m_open.end(), topLevel) == m_open.end();
  });
}

bool ScriptRenderer::WaitUntil(HWND topLevel, const std::function<bool(const WindowState&)>& predicate,
                               milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(m_mutex);
  for (;;) {
    unsigned long seen = m_changes;
    lock.unlock();
    auto state = ui::Snapshot(topLevel);
    if (state && predicate(*state)) return true;
    lock.lock();
    // Checked after the predicate, so a zero timeout still tests it once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The predicate may also look at what the program holds outside its windows, so it is checked
    // again now and then even when no window changes.
    m_changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + kRecheck),
                         [&] { return m_changes != seen; });
  }
}

bool ScriptRenderer::WaitForNoWindows(milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_open.empty(); });
}

bool ScriptRenderer::NoMessageBoxWithin(milliseconds settle) {
  // Any open message box counts, including one that was already open before the call.
  return WaitForMessageBox(settle).hwnd == nullptr;
}

WindowState ScriptRenderer::Control(HWND dialog, int controlId) {
  auto state = ui::Snapshot(dialog);
  if (!state) return {};
  const WindowState* c = state->Child(controlId);
  return c ? *c : WindowState{};
}

}  // namespace ui::script
