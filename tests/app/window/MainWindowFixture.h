#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/CTesselDlg.h"
#include "app/ProgressBoard.h"
#include "platform/ui/script/ScriptRenderer.h"
#include "res/Resource.h"
#include "tests/support/TempDir.h"
#include "tests/support/ControlClasses.h"

// The main window on a thread of its own ("the main thread"), over a temporary card folder as the
// working directory, shown through the script renderer.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = koru::test::RegisterControlClasses();
    ASSERT_TRUE(registered);
    g_progressBoard.Reset();
  }

  void TearDown() override {
    if (m_thread.joinable()) {
      for (int i = 0; i < 100 && !m_ended; ++i) {
        script.CloseEverything();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!m_ended) std::abort();  // never hang the suite
      m_thread.join();
    }
  }

  // Opens the window; returns its handle once it is shown.
  HWND Open(std::function<void(CTesselDlg&)> configure = {}) {
    m_thread = std::thread([this, configure] {
      CTesselDlg dlg;
      if (configure) configure(dlg);
      m_dlg = &dlg;
      m_result = dlg.DoModal();
      m_dlg = nullptr;
      m_ended = true;
    });
    return script.WaitForDialog(IDD_KORU7_DIALOG);
  }

  bool WaitForEnd() {
    for (int i = 0; i < 200 && !m_ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (m_ended && m_thread.joinable()) m_thread.join();
    return m_ended;
  }

  static bool BusySetEnabled(const WindowState& s, bool enabled) {
    for (int id : {IDC_START_UPDATE, IDC_SERIAL, IDC_PASSWORD, IDC_NOTIFY, IDC_CHANGE_USER_INFO, IDOK,
                   IDC_DOWNLOAD_MANUAL})
      if (s.Child(id)->enabled != enabled) return false;
    return true;
  }

  koru::test::TempDir card;
  koru::test::ScopedCurrentDir cwd{card.path()};
  ui::script::ScriptRenderer script;
  std::atomic<bool> m_ended{false};
  CTesselDlg* m_dlg = nullptr;
  INT_PTR m_result = 0;

 private:
  std::thread m_thread;
};
