#pragma once
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/ui/Afx.h"
#include "platform/ui/script/ScriptRenderer.h"

// A dialog with one control of each kind, used by the framework's tests.
enum TestIds {
  kTestDialogId = 900,
  kIdName = 1001, kIdPassword = 1002, kIdLog = 1003, kIdCheck = 1004,
  kIdRadioA = 1005, kIdRadioB = 1006, kIdRadioC = 1007, kIdOther = 1008,
  kIdProgress = 1009, kIdRich = 1010, kIdAction = 1011, kIdLabel = 1012,
};

const DialogTemplate& TestDialogTemplate();

// Runs fn on a thread of its own ("the program's main thread"). At the end of the scope it waits for
// the thread; when a failed test left a window open, it closes what is open so that nothing hangs.
class UiThread {
 public:
  template <class Fn>
  explicit UiThread(Fn fn) : m_thread([this, fn = std::move(fn)]() mutable {
      fn();
      m_done = true;
    }) {}
  ~UiThread() {
    if (m_thread.joinable()) Join();
  }
  void Join() {
    for (int i = 0; i < 400 && !m_done; ++i) {
      if (i >= 200)
        if (auto* script = ui::script::ScriptRenderer::Current()) script->CloseEverything();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!m_done) {
      std::fprintf(stderr, "a dialog thread did not end\n");
      std::abort();
    }
    m_thread.join();
  }

 private:
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};
