#pragma once
#include <string>
#include <vector>

#include "net/ServerUrl.h"
#include "server/DataFolderBuilder.h"
#include "server/ReferenceServer.h"
#include "tests/app/window/MainWindowFixture.h"

// The main window over a temporary card, with a reference server of its own. The card holds the
// saved login of the server's user, so "Start update" runs a real update against the server.
class UpdateRunTest : public MainWindowTest {
 protected:
  UpdateRunTest() : data(serverDir.path() / "data") {
    data.AddUser("123456789", "demo");
    server.Start();
    SetServerBaseUrlForTesting(server.BaseUrl());
    card.Write("pass.ini", "serial=123456789\r\r\npass=demo\r\r\n");
  }

  // Opens the window, presses "Start update" and returns the window.
  HWND StartUpdate(std::function<void(CTesselDlg&)> configure = {}) {
    HWND h = Open(std::move(configure));
    EXPECT_TRUE(h);
    if (h && !script.Click(h, IDC_START_UPDATE)) ADD_FAILURE() << "Start update could not be clicked";
    return h;
  }

  // Waits for the run's end: the busy set enabled again.
  bool WaitForRunEnd(HWND h) {
    return script.WaitUntil(h, [](const WindowState& s) { return BusySetEnabled(s, true); });
  }

  // The message boxes the run shows, answered with OK (Yes for questions, unless `answers` says).
  std::vector<ui::script::MessageBoxInfo> AnswerBoxesUntilRunEnds(HWND h, std::vector<int> answers = {}) {
    std::vector<ui::script::MessageBoxInfo> boxes;
    for (int i = 0; i < 20; ++i) {
      auto box = script.WaitForMessageBox(std::chrono::milliseconds(300));
      if (!box.hwnd) {
        auto state = script.State(h);
        if (!state || BusySetEnabled(*state, true)) break;
        continue;
      }
      int answer = box.Buttons() == MB_YESNO ? IDYES : IDOK;
      if (boxes.size() < answers.size()) answer = answers[boxes.size()];
      script.Click(box.hwnd, answer);
      script.WaitForClosed(box.hwnd);
      boxes.push_back(box);
    }
    return boxes;
  }

  std::vector<std::string> GetBodies() const {
    std::vector<std::string> bodies;
    for (const auto& r : server.RequestsTo("/script/get.php")) bodies.push_back(r.body);
    return bodies;
  }

  koru::test::TempDir serverDir;
  koru::server::DataFolderBuilder data;
  koru::server::ReferenceServer server{serverDir.path() / "data"};
};
