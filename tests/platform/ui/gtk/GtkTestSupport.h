#pragma once
// What the GTK renderer's tests share: one renderer for the whole binary (GTK runs once per process),
// bounded waits, and modal windows run on threads of their own that are always ended.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "platform/ui/Afx.h"
#include "platform/ui/gtk/GtkRenderer.h"

// Every wait of these tests: generous for a loaded machine, bounded so that nothing hangs.
constexpr std::chrono::milliseconds kWait{15000};

GtkRenderer& Renderer();

// Polls until pred() holds; false when it did not within kWait.
bool WaitFor(const std::function<bool()>& pred);

// The framework's state of a top-level window and of one of its controls.
std::optional<WindowState> FrameworkState(HWND topLevel);
std::optional<WindowState> FrameworkControl(HWND topLevel, int controlId);

// The newest window of this kind that the renderer shows, waited for.
std::optional<HWND> WaitForShown(WindowKind kind);

// Runs fn (which shows modal windows) on a thread of its own, as a program's main or worker thread.
// The destructor closes whatever modal windows are still open so that the thread ends, and joins it.
class ModalThread {
 public:
  explicit ModalThread(std::function<void()> fn);
  ~ModalThread();
  ModalThread(const ModalThread&) = delete;
  ModalThread& operator=(const ModalThread&) = delete;

  // Waits until fn has returned; false when it did not within kWait.
  bool WaitDone();

 private:
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};
