#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/CTesselDlg.h"
#include "net/ServerUrl.h"
#include "platform/ui/gtk/GtkRenderer.h"
#include "res/Resource.h"
#include "server/DataFolderBuilder.h"
#include "server/ReferenceServer.h"
#include "tests/platform/ui/gtk/XDisplayTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/ControlClasses.h"

namespace {

template <class Pred>
bool WaitFor(Pred pred) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

HWND Shown(GtkRenderer& renderer, WindowKind kind) {
  for (HWND h : renderer.ShownWindows()) {
    auto s = ui::Snapshot(h);
    if (s && s->kind == kind) return h;
  }
  return nullptr;
}

}  // namespace

// "Download user manual" in the real main window, drawn by GTK: the manual comes from the reference
// server and GTK's file chooser offers its name. The picture goes to manual_save_as.png in the working
// directory; the dialog is then cancelled and nothing is saved.
TEST(ManualSaveAsScreenshot, FileChooserOffersTheManualsName) {
  ASSERT_TRUE(koru::test::RegisterControlClasses());
  const std::filesystem::path output = std::filesystem::current_path() / "manual_save_as.png";
  koru::test::TempDir serverDir;
  koru::server::DataFolderBuilder data(serverDir / "data");
  data.AddUser("123456789", "demo").SetManual("%PDF-1.4\n% a small manual\n%%EOF\n", "manual_en.pdf");
  koru::server::ReferenceServer server(data.Root());
  server.Start();
  SetServerBaseUrlForTesting(server.BaseUrl());

  GtkRenderer renderer;
  ASSERT_TRUE(renderer.Start()) << "no X display: run under xvfb-run";
  ui::SetRenderer(&renderer);
  koru::test::TempDir card;
  card.Write("pass.ini", "serial=123456789\r\r\npass=demo\r\r\n");
  koru::test::ScopedCurrentDir cwd(card.path());

  std::atomic<bool> done{false};
  std::thread mainThread([&] {
    CTesselDlg dlg;
    dlg.DoModal();
    done = true;
  });
  HWND main = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (main = Shown(renderer, WindowKind::Dialog)) != nullptr; }));
  ASSERT_TRUE(ui::input::Click(main, IDC_DOWNLOAD_MANUAL));
  HWND chooser = nullptr;
  EXPECT_TRUE(WaitFor([&] { return (chooser = Shown(renderer, WindowKind::FileDialog)) != nullptr; }));
  if (chooser) {
    EXPECT_EQ(ui::Snapshot(chooser)->initialFileName, L"manual_en.pdf");
    EXPECT_TRUE(renderer.Flush());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the chooser fills its folder list
    auto view = renderer.ReadWindow(chooser);
    ASSERT_TRUE(view && view->xid);
    std::filesystem::remove(output);
    EXPECT_TRUE(XDisplayTool::Screenshot(view->xid, output.string()));
    EXPECT_TRUE(std::filesystem::exists(output) && std::filesystem::file_size(output) > 1000u);
    std::printf("screenshot: %s\n", output.c_str());
    ui::input::AnswerFileDialog(chooser, std::nullopt);
  }
  // Back to idle: the buttons come back; then Exit.
  EXPECT_TRUE(WaitFor([&] {
    auto s = ui::Snapshot(main);
    return s && s->Child(IDC_DOWNLOAD_MANUAL)->enabled;
  }));
  ui::input::Click(main, IDOK);
  if (!WaitFor([&] { return done.load(); })) std::abort();  // never hang the suite
  mainThread.join();
  ui::SetRenderer(nullptr);
  EXPECT_FALSE(card.Exists("manual_en.pdf"));
}
