#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "platform/ui/script/ScriptRenderer.h"
#include "res/Resource.h"
#include "tests/support/TempDir.h"
#include "wifi/CWiFiSettingsDlg.h"
#include "wifi/WiFiSettingsFile.h"
#include "tests/support/ControlClasses.h"

inline WiFiText TextField(std::string_view s) {
  WiFiText t{};
  std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(std::min(s.size(), t.size())), t.begin());
  return t;
}

inline std::string FieldText(const WiFiText& t) {
  return std::string(reinterpret_cast<const char*>(t.data()), t.size()).c_str();
}

// The WiFi dialog with one extra message, so that a test can wait until the dialog has handled
// everything posted before it (clicks arrive as posted commands).
class CTestWiFiSettingsDlg : public CWiFiSettingsDlg {
 public:
  static constexpr UINT WM_TEST_SYNC = WM_USER + 500;
  std::atomic<int> m_nSyncs{0};

 protected:
  LRESULT OnSync(WPARAM, LPARAM) {
    ++m_nSyncs;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

// The dialog on a thread of its own (the program's main thread), over a temporary card folder as the
// working directory, with its "wifi" folder; shown through the script renderer.
class WiFiDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool registered = koru::test::RegisterControlClasses();
    ASSERT_TRUE(registered);
    std::filesystem::create_directory(card.path() / "wifi");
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

  // Opens a new dialog as the main window would, with `serial` as its serial number; returns its
  // handle once it is shown. A dialog object serves one showing, so each opening makes its own.
  HWND Open(std::wstring serial = L"1234") {
    if (m_thread.joinable()) m_thread.join();
    m_ended = false;
    m_nPosted = 0;
    m_dlg = std::make_unique<CTestWiFiSettingsDlg>();
    m_thread = std::thread([this, serial] {
      m_dlg->SetSerial(serial);
      m_result = m_dlg->DoModal();
      m_ended = true;
    });
    m_hDlg = script.WaitForDialog(IDD_WIFI_SETTINGS);
    return m_hDlg;
  }

  // Waits until the dialog has handled every message posted so far.
  bool Sync() {
    const int target = ++m_nPosted;
    if (!PostMessage(m_hDlg, CTestWiFiSettingsDlg::WM_TEST_SYNC, 0, 0)) return false;
    return script.WaitUntil(m_hDlg, [&](const WindowState&) { return m_dlg->m_nSyncs >= target; });
  }

  // A user's click, handled.
  bool Click(int id) { return script.Click(m_hDlg, id) && Sync(); }
  bool Type(int id, const std::wstring& text) { return script.Type(m_hDlg, id, text); }

  WindowState Control(int id) { return script.Control(m_hDlg, id); }
  std::wstring Text(int id) { return Control(id).text; }
  bool Enabled(int id) { return Control(id).enabled; }
  bool Checked(int id) { return Control(id).check == BST_CHECKED; }

  // Which radio of each group is checked, as "mode/security/ip" indexes; -1 when none is.
  std::string Radios() {
    auto index = [&](std::initializer_list<int> ids) {
      int i = 0;
      for (int id : ids) {
        if (Checked(id)) return i;
        ++i;
      }
      return -1;
    };
    return std::to_string(index({IDC_WIFI_STANDALONE, IDC_WIFI_CLIENT})) + "/" +
           std::to_string(index({IDC_WIFI_OPEN, IDC_WIFI_WPA, IDC_WIFI_WPA2})) + "/" +
           std::to_string(index({IDC_WIFI_IP_AUTO, IDC_WIFI_IP_MANUAL}));
  }

  // Save, answered with the message box it shows; the box's text, or empty when none opened because
  // the dialog ended.
  ui::script::MessageBoxInfo SaveExpectingMessage() {
    if (!script.Click(m_hDlg, IDOK)) return {};
    return script.AnswerMessageBox(IDOK);
  }

  bool WaitForEnd() {
    for (int i = 0; i < 200 && !m_ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (m_ended && m_thread.joinable()) m_thread.join();
    return m_ended;
  }

  void StoreSettings(const WiFiSettingsRecord& record) {
    const WiFiSettingsBytes bytes = EncodeWiFiSettings(record);
    std::string file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::uint32_t checksum = WiFiSettingsHash(record);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(checksum >> (8 * i)));
    card.Write("wifi/wifisettings.dat", file);
  }

  // The settings file as saved; fails the test when it does not read back as valid.
  WiFiSettingsRecord SavedSettings() {
    WiFiSettingsRecord record{};
    EXPECT_EQ(ReadWiFiSettings(WiFiFile(std::fopen(kWiFiSettingsPath, "rb")), record), kWiFiReadOk);
    return record;
  }

  koru::test::TempDir card;
  koru::test::ScopedCurrentDir cwd{card.path()};
  ui::script::ScriptRenderer script;
  std::unique_ptr<CTestWiFiSettingsDlg> m_dlg;
  HWND m_hDlg = nullptr;
  std::atomic<bool> m_ended{false};
  INT_PTR m_result = 0;

 private:
  int m_nPosted = 0;
  std::thread m_thread;
};
