/*
 * Keeps one GtkRenderer for the whole test binary, managed by a gtest global environment. SetUp
 * registers the control classes, starts the renderer and installs it with ui::SetRenderer.
 * TearDown uninstalls it before deleting it. Tests read window state through ui::Snapshot and wait
 * with WaitFor, which is bounded by kWait. ModalThread runs code that blocks in modal loops off
 * the test thread, and its destructor closes leftover windows so that the join cannot hang.
 */
#include "tests/platform/ui/gtk/GtkTestSupport.h"
#include "tests/support/ControlClasses.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// This is non-null only between the environment's SetUp and TearDown, so Renderer() may be used
// only inside tests.
GtkRenderer* g_renderer = nullptr;

class GtkRendererEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Dialogs with progress bars and rich edits need their classes registered, as a program does.
    koru::test::RegisterControlClasses();
    g_renderer = new GtkRenderer;
    // When Start fails, ASSERT_TRUE returns from SetUp with the xvfb hint, before the renderer is
    // installed.
    ASSERT_TRUE(g_renderer->Start()) << "no X display: run under xvfb-run";
    ui::SetRenderer(g_renderer);
  }
  void TearDown() override {
    // The renderer is uninstalled first, so nothing in ui reaches it after the delete.
    ui::SetRenderer(nullptr);
    delete g_renderer;
    g_renderer = nullptr;
  }
};

// Registering during static initialisation makes gtest run SetUp before the first test. gtest owns
// the environment object.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GtkRendererEnvironment);

}  // namespace

GtkRenderer& Renderer() { return *g_renderer; }

// The predicate is tested before each 20 ms sleep, so a predicate that already holds returns at
// once. A predicate that turns true after about 50 ms returns true after roughly three sleeps.
bool WaitFor(const std::function<bool()>& pred) {
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::optional<WindowState> FrameworkState(HWND topLevel) { return ui::Snapshot(topLevel); }

std::optional<WindowState> FrameworkControl(HWND topLevel, int controlId) {
  auto state = ui::Snapshot(topLevel);
  if (!state) return std::nullopt;
  const WindowState* child = state->Child(controlId);
  // The child is copied out because state, which owns it, is destroyed when this function returns.
  return child ? std::optional<WindowState>(*child) : std::nullopt;
}

std::optional<HWND> WaitForShown(WindowKind kind) {
  std::optional<HWND> found;
  WaitFor([&] {
    auto windows = Renderer().ShownWindows();
    // The scan runs from the back, so when several shown windows have this kind, the last one
    // listed wins.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      auto state = ui::Snapshot(*it);
      if (state && state->kind == kind) {
        found = *it;
        return true;
      }
    }
    return false;
  });
  return found;
}

ModalThread::ModalThread(std::function<void()> fn)
    : m_thread([this, fn = std::move(fn)] {
        fn();
        // This is set only after fn returns, and it is atomic because WaitDone and the destructor
        // read it from the test thread.
        m_done = true;
      }) {}

bool ModalThread::WaitDone() { return WaitFor([this] { return m_done.load(); }); }

ModalThread::~ModalThread() {
  // A test that failed half-way leaves its windows open: close them the way a user could, newest
  // first (Yes/No boxes take No, everything else its close box).
  const auto deadline = std::chrono::steady_clock::now() + kWait;
  // The close messages are repeated every 100 ms, because closing one modal window can bring up
  // the next.
  while (!m_done && std::chrono::steady_clock::now() < deadline) {
    auto windows = Renderer().ShownWindows();
    if (!windows.empty()) {
      ::PostMessage(windows.back(), WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
      ::PostMessage(windows.back(), WM_CLOSE, 0, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Joining a thread still stuck in a modal loop would block forever, so the process ends here
  // instead.
  if (!m_done) {
    std::fprintf(stderr, "a modal window did not close; ending the test binary rather than hanging\n");
    std::abort();
  }
  // This is reached only once m_done is set, so the join returns promptly.
  m_thread.join();
}
