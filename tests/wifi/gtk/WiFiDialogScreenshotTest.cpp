/*
 * Renders the WiFi settings dialog under GTK and saves a screenshot of it. The test writes a
 * checksummed client-mode settings file and a MAC file into a temporary card directory, runs the
 * modal dialog on its own thread, and polls the renderer until the dialog window appears. It then
 * flushes drawing, captures the X window to a PNG, closes the dialog with Escape and waits for the
 * thread before detaching the renderer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "app/TextCatalogue.h"
#include "platform/ui/Afx.h"
#include "platform/ui/gtk/GtkRenderer.h"
#include "res/Resource.h"
#include "tests/platform/ui/gtk/XDisplayTool.h"
#include "tests/support/TempDir.h"
#include "wifi/CWiFiSettingsDlg.h"
#include "wifi/WiFiSettingsFile.h"
#include "tests/support/ControlClasses.h"

namespace {

// The rest of the field stays zero, so these short texts end in a zero byte.
WiFiText Field(std::string_view s) {
  WiFiText t{};
  std::copy(s.begin(), s.end(), t.begin());
  return t;
}

// Polls until pred() holds, for at most 15 s.
template <class Pred>
bool WaitFor(Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

// The dialog in client mode with a manual address and a MAC address, drawn by GTK in the language the
// locale chose, written to wifi_settings_<language>.png in the working directory.
TEST(WiFiDialogScreenshot, ClientModeWithManualAddress) {
  ASSERT_TRUE(koru::test::RegisterControlClasses());
  GtkRenderer renderer;
  ASSERT_TRUE(renderer.Start()) << "no X display: run under xvfb-run";
  ui::SetRenderer(&renderer);

  koru::test::TempDir card;
  // The path is taken before ScopedCurrentDir moves into the card, so the PNG lands in the
  // original working directory.
  const std::filesystem::path output = std::filesystem::current_path() /
      (GetCatalogueLanguage() == 0x0411 ? "wifi_settings_ja.png" : "wifi_settings_en.png");
  koru::test::ScopedCurrentDir cwd(card.path());
  WiFiSettingsRecord record{};
  record.operationMode = kWiFiClient;
  record.standaloneSsid = Field("QMR-X-K7-0042");
  record.clientSsid = Field("workshop-net");
  record.clientPassword = Field("secret-pass");
  record.clientSecurity = kWiFiSecurityWpa2;
  record.clientIpMode = kWiFiIpManual;
  record.clientIpAddress = 0xC0A8010A;
  const WiFiSettingsBytes bytes = EncodeWiFiSettings(record);
  std::string file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Appends the checksum low byte first, after the record bytes.
  for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(WiFiSettingsHash(record) >> (8 * i)));
  card.Write("wifi/wifisettings.dat", file);
  card.Write("wifi/mac.txt", "00:1A:2B:3C:4D:5E\r\n");

  CWiFiSettingsDlg dlg;
  std::atomic<bool> done{false};
  // DoModal blocks until the dialog closes, so it runs here while the test thread finds and
  // captures the window.
  std::thread ui([&] {
    dlg.SetSerial(L"K7-0042");
    dlg.DoModal();
    done = true;
  });
  HWND shown = nullptr;
  EXPECT_TRUE(WaitFor([&] {
    for (HWND h : renderer.ShownWindows()) {
      auto s = ui::Snapshot(h);
      if (s && s->kind == WindowKind::Dialog && s->id == static_cast<int>(IDD_WIFI_SETTINGS)) shown = h;
    }
    return shown != nullptr;
  }));
  if (shown) {
    // Flushing first lets the drawing finish before the window is read and captured.
    EXPECT_TRUE(renderer.Flush());
    auto view = renderer.ReadWindow(shown);
    EXPECT_TRUE(view && view->xid);
    if (view && view->xid) {
      std::filesystem::remove(output);
      EXPECT_TRUE(XDisplayTool::Screenshot(view->xid, output.string()));
      EXPECT_TRUE(std::filesystem::exists(output) && std::filesystem::file_size(output) > 1000u);
      std::printf("screenshot: %s\n", output.c_str());
    }
    // Escape ends the modal loop so the thread can finish.
    ui::input::Escape(shown);
  }
  // If the dialog does not close within 15 s the process aborts rather than blocking in join.
  if (!WaitFor([&] { return done.load(); })) std::abort();  // never hang the suite
  ui.join();
  // Detaches the renderer before it is destroyed at the end of the scope.
  ui::SetRenderer(nullptr);
}
