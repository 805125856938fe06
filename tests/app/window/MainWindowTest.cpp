/*
 * Runs the main window on its own thread through the fixture's script renderer and reads its state
 * back as WindowState snapshots. Most tests set fields of the shared g_progressBoard and post them
 * with PostOverallAndWait or PostFileAndWait, which return once the window has taken the values.
 * The window acknowledges before it shows the values, so the checks poll with WaitUntil instead of
 * reading the state once. Tests that end the window call WaitForEnd before reading m_result,
 * because the window thread sets m_result only after DoModal returns.
 */
#include "tests/app/window/MainWindowFixture.h"

#include <functional>
#include <vector>

#include "app/TaskParams.h"
#include "platform/ui/MessageBox.h"

// The card folder starts empty, so there is no pass.ini and both login fields come up blank.
TEST_F(MainWindowTest, FreshStartWithoutSavedCredentials) {
  HWND h = Open();
  ASSERT_TRUE(h);
  auto s = *script.State(h);
  EXPECT_EQ(s.text, L"KORU-7 software update ( v 3.1.0 )");
  EXPECT_EQ(s.Child(IDC_SERIAL)->text, L"");
  EXPECT_EQ(s.Child(IDC_PASSWORD)->text, L"");
  EXPECT_NE(s.Child(IDC_PASSWORD)->passwordChar, 0);
  EXPECT_EQ(s.Child(IDC_NOTIFY)->check, BST_CHECKED);
  EXPECT_EQ(s.focusId, IDC_START_UPDATE);
  for (int id : {IDC_WIFI_SETTINGS, IDC_PROGRESS_OVERALL, IDC_COUNT_LABEL, IDC_PROGRESS_FILE, IDC_FILE_LABEL})
    EXPECT_FALSE(s.Child(id)->visible) << id;
  // The template's placeholder texts of the two labels are gone.
  EXPECT_EQ(s.Child(IDC_COUNT_LABEL)->text, L"");
  EXPECT_EQ(s.Child(IDC_FILE_LABEL)->text, L"");
  const std::pair<int, const wchar_t*> captions[] = {
      {IDOK, L"Exit"}, {IDC_START_UPDATE, L"Start update"}, {IDC_STATUS_LABEL, L"Status"},
      {IDC_SERIAL_LABEL, L"Serial number"}, {IDC_PASSWORD_LABEL, L"Password"},
      {IDC_NOTIFY, L"Receive update news"}, {IDC_CHANGE_USER_INFO, L"Change user info"},
      {IDC_DOWNLOAD_MANUAL, L"Download user manual"}, {IDC_WIFI_SETTINGS, L"WiFi settings"}};
  for (auto [id, caption] : captions) EXPECT_EQ(s.Child(id)->text, caption) << id;
  // Idle, all seven controls of the busy set are enabled; BusySetEnabled compares each of them
  // against the same value.
  EXPECT_TRUE(BusySetEnabled(s, true));
  // Exit ends the dialog with IDOK. WaitForEnd joins the window thread, so m_result is final when
  // it is read.
  ASSERT_TRUE(script.Click(h, IDOK));  // Exit
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_result, IDOK);
}

TEST_F(MainWindowTest, SavedCredentialsFillTheFields) {
  // The lines end in "\r\r\n", yet the fields must show the bare values with no stray carriage
  // return.
  card.Write("pass.ini", "serial=123456789\r\r\npass=secret\r\r\n");
  HWND h = Open();
  ASSERT_TRUE(h);
  EXPECT_EQ(script.Control(h, IDC_SERIAL).text, L"123456789");
  EXPECT_EQ(script.Control(h, IDC_PASSWORD).text, L"secret");
}

// Only the password is typed, so the serial field stays empty and the start is refused through a
// message box.
TEST_F(MainWindowTest, StartUpdateWithoutSerialNumberDisablesTheBusySetAndReportsText39) {
  HWND h = Open();
  ASSERT_TRUE(h);
  ASSERT_TRUE(script.Type(h, IDC_PASSWORD, L"pw"));
  ASSERT_TRUE(script.Click(h, IDC_START_UPDATE));
  auto box = script.WaitForMessageBox();
  ASSERT_TRUE(box.hwnd);
  EXPECT_EQ(box.text, L"Need User ID and Password");
  EXPECT_EQ(box.Icon(), 0u);
  EXPECT_EQ(box.caption, L"koru-7");
  // While the worker waits in its box the buttons stay disabled, and Escape does not end the window.
  EXPECT_TRUE(BusySetEnabled(*script.State(h), false));
  // Escape is delivered while the box is open. The later check that m_ended is still false shows
  // that this Escape did not end the window.
  EXPECT_TRUE(script.Escape(h));
  script.Click(box.hwnd, IDOK);
  EXPECT_TRUE(script.WaitUntil(h, [](const WindowState& s) { return BusySetEnabled(s, true); }));
  EXPECT_FALSE(m_ended);
  // Idle, Escape ends the program like Exit.
  ASSERT_TRUE(script.Escape(h));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_result, IDCANCEL);
}

TEST_F(MainWindowTest, StartUpdateShowsTheConnectingStatus) {
  // Plain "\n" line ends are read as well as "\r\r\n".
  card.Write("pass.ini", "serial=1\npass=2\n");
  HWND h = Open();
  ASSERT_TRUE(h);
  ASSERT_TRUE(script.Click(h, IDC_START_UPDATE));
  // The log shows the status text with the caret put at its end and scrolled into view.
  EXPECT_TRUE(script.WaitUntil(h, [](const WindowState& s) {
    const WindowState* log = s.Child(IDC_STATUS_LOG);
    // The caret sits at the end when selStart equals the text length and the selection is empty.
    // At least one caret scroll must also have happened.
    return log->text == L"Connecting to server.. \r\n" && log->selStart == static_cast<int>(log->text.size()) &&
           log->selEnd == log->selStart && log->caretScrolls > 0;
  }));
}

TEST_F(MainWindowTest, OverallProgressShowsCountRangeAndPosition) {
  HWND h = Open();
  ASSERT_TRUE(h);
  struct Case { int done, total, max; const wchar_t* label; };
  // In the second case the expected range maximum 4464 is 70000 − 65536, so the test expects only
  // the low 16 bits of the total to reach the bar. The label still shows the full 70000.
  for (const Case c : {Case{3, 10, 10, L"3/10 Files"}, Case{5, 70000, 4464, L"5/70000 Files"}}) {
    g_progressBoard.done = c.done;
    g_progressBoard.total = c.total;
    g_progressBoard.SetStatusText(L"line\r\n");
    // Acknowledged: this thread waits until the window has taken the values.
    g_progressBoard.PostOverallAndWait(h);
    // The range always starts at 1, and the position equals the done count.
    EXPECT_TRUE(script.WaitUntil(h, [&](const WindowState& s) {
      const WindowState* bar = s.Child(IDC_PROGRESS_OVERALL);
      return s.Child(IDC_COUNT_LABEL)->text == c.label && bar->rangeMin == 1 && bar->rangeMax == c.max &&
             bar->pos == c.done && s.Child(IDC_STATUS_LOG)->text == L"line\r\n";
    })) << c.label;
  }
}

// The log is appended to once per file: each overall update must still leave exactly the board's
// text in the control, with the caret at its end, whatever happened to the control in between.
TEST_F(MainWindowTest, StatusLogFollowsTheBoardThroughAppendsReplacementsAndTyping) {
  HWND h = Open();
  ASSERT_TRUE(h);
  struct Step {
    const char* what;
    std::function<void()> change;
    std::wstring shown;
  };
  // Each step changes the board, posts it and waits for the acknowledgement. The log must then
  // hold exactly the step's expected text, with the caret at its end.
  const std::vector<Step> steps = {
      {"first text", [] { g_progressBoard.SetStatusText(L"a\r\n"); }, L"a\r\n"},
      {"appended", [] { g_progressBoard.AppendStatusText(L"b"); }, L"a\r\nb"},
      {"nothing new", [] {}, L"a\r\nb"},
      {"typed into the log, then appended",
       [&] {
         // An ASSERT inside the lambda returns only from the lambda, so the step still posts and
         // checks.
         ASSERT_TRUE(script.Type(h, IDC_STATUS_LOG, L"typed"));
         g_progressBoard.AppendStatusText(L"c");
       },
       L"a\r\nbc"},
      {"appended after the typing was undone", [] { g_progressBoard.AppendStatusText(L"d\r\n"); }, L"a\r\nbcd\r\n"},
      {"typed text of the same length", [&] {
         // The typed text is 8 characters long, like "a\r\nbcd\r\n", so comparing lengths alone
         // cannot tell the two apart. The step expects the board's text back.
         ASSERT_TRUE(script.Type(h, IDC_STATUS_LOG, L"x\r\nyyy\r\n"));
       },
       L"a\r\nbcd\r\n"},
      {"replaced by the next worker", [] { g_progressBoard.SetStatusText(L"new"); }, L"new"},
      {"appended to the new text", [] { g_progressBoard.AppendStatusText(L" line\r\n"); }, L"new line\r\n"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    g_progressBoard.PostOverallAndWait(h);
    EXPECT_TRUE(script.WaitUntil(h, [&](const WindowState& s) {
      const WindowState* log = s.Child(IDC_STATUS_LOG);
      const int end = static_cast<int>(step.shown.size());
      return log->text == step.shown && log->selStart == end && log->selEnd == end;
    })) << script.Control(h, IDC_STATUS_LOG).text.size();
    // The dialog's own copy of the log must follow the board too, not only the control's text.
    EXPECT_EQ(m_dlg->m_strLog, step.shown);
  }
}

TEST_F(MainWindowTest, FileProgressLabels) {
  HWND h = Open();
  ASSERT_TRUE(h);
  struct Case { const wchar_t* name; uint32_t size, percent; const wchar_t* label; int pos; };
  // At 200% the label keeps the percent, but the bar position is held at 100. A size of 0 shows
  // the name alone and ignores the percent. An empty name gives an empty label.
  const Case cases[] = {
      {L"main.bin", 1234, 42, L"main.bin - 42% (1234 B)", 42},
      {L"x.bin", 2, 200, L"x.bin - 200% (2 B)", 100},  // the bar stands full
      {L"name.only", 0, 50, L"name.only", 0},
      {L"", 0, 0, L"", 0},
  };
  for (const auto& c : cases) {
    g_progressBoard.SetFileName(c.name);
    g_progressBoard.fileSize = c.size;
    g_progressBoard.filePercent = c.percent;
    g_progressBoard.PostFileAndWait(h);
    // A name-only update is acknowledged before the label is shown, so the test waits for it.
    EXPECT_TRUE(script.WaitUntil(h, [&](const WindowState& s) {
      return s.Child(IDC_FILE_LABEL)->text == c.label && s.Child(IDC_PROGRESS_FILE)->pos == c.pos;
    })) << c.size;
  }
}

TEST_F(MainWindowTest, FileProgressHookPostsOnlyWhenTheWholePercentGrows) {
  HWND h = Open();
  ASSERT_TRUE(h);
  TaskParams params;
  params.hWnd = h;
  g_progressBoard.SetFileName(L"a.bin");
  g_progressBoard.fileSize = 1000;
  g_progressBoard.filePercent = 0;
  // With a file size of 1000, 9 bytes is 0.9%, which truncates to 0; the percent does not grow, so
  // nothing is posted.
  OnFileDownloadProgress(&params, 0, 9, 0, 0);     // 0.9 %: nothing
  EXPECT_EQ(g_progressBoard.filePercent, 0u);
  OnFileDownloadProgress(&params, 0, 425, 0, 0);   // 42 %
  EXPECT_EQ(script.Control(h, IDC_FILE_LABEL).text, L"a.bin - 42% (1000 B)");
  // 429 bytes is 42.9%, still 42 as a whole percent, so the stored percent stays 42.
  OnFileDownloadProgress(&params, 0, 429, 0, 0);   // still 42 %
  EXPECT_EQ(g_progressBoard.filePercent, 42u);
  // The arguments are chosen so that dividing by 1024 gives 70000 for the total, and 1 when
  // truncated for the done count, since 2047 is one short of 2 × 1024.
  OnClientDownloadProgress(&params, 70000.0 * 1024, 2047, 0, 0);
  EXPECT_EQ(g_progressBoard.total, 70000);
  EXPECT_EQ(g_progressBoard.done, 1);
}

TEST_F(MainWindowTest, WorkerMessageBoxWhileTheWindowKeepsHandlingPostedMessages) {
  HWND h = Open();
  ASSERT_TRUE(h);
  // The box is opened on a separate thread, so the window's own thread stays free to handle the
  // posted overall update.
  std::thread worker([] { AfxMessageBox(L"worker box", MB_ICONWARNING); });
  auto box = script.WaitForMessageBox();
  ASSERT_TRUE(box.hwnd);
  g_progressBoard.total = 10;
  g_progressBoard.done = 4;
  g_progressBoard.SetStatusText(L"still alive\r\n");
  g_progressBoard.PostOverallAndWait(h);  // returns only because the window took the values
  // The window acknowledges before it shows them.
  EXPECT_TRUE(script.WaitUntil(h, [](const WindowState& s) { return s.Child(IDC_STATUS_LOG)->text == L"still alive\r\n"; }));
  // Clicking OK lets the worker's AfxMessageBox return, so the join below does not block.
  script.Click(box.hwnd, IDOK);
  worker.join();
}

TEST_F(MainWindowTest, RelaunchWithZeroEndsTheWindow) {
  HWND h = Open();
  ASSERT_TRUE(h);
  // A WM_RELAUNCH with wParam 0 ends the window with result 0.
  PostMessage(h, WM_RELAUNCH, 0, 0);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_result, 0);
}
