/*
 * Checks modal dialog behavior through the scripted renderer. Handlers for clicks and posted
 * messages run on the thread that called DoModal, and Return, Escape and the close box end the
 * dialog with the expected result. Disabled or hidden controls refuse input, and the progress bar
 * and edit wrappers behave as their control messages do. Each test opens the test template on a
 * UiThread, finds it with WaitForDialog, and ends it so the thread can finish.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "tests/platform/ui/TestResources.h"

using ui::script::ScriptRenderer;

namespace {

// A private message number in the WM_USER range, mapped to OnPing below.
constexpr UINT WM_TEST_PING = WM_USER + 7;

class CTestDialog : public CDialog {
 public:
  CTestDialog() : CDialog(kTestDialogId) {}

  std::atomic<int> actions{0};
  std::atomic<int> pings{0};
  // Written by whichever thread runs a handler, so the test can check that it was the dialog's own
  // thread.
  std::thread::id handlerThread;
  LPARAM lastPing = 0;

 protected:
  void OnAction() {
    ++actions;
    handlerThread = std::this_thread::get_id();
  }
  LRESULT OnPing(WPARAM w, LPARAM l) {
    ++pings;
    lastPing = l;
    handlerThread = std::this_thread::get_id();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
  ON_BN_CLICKED(kIdAction, &CTestDialog::OnAction)
  ON_MESSAGE(WM_TEST_PING, &CTestDialog::OnPing)
END_MESSAGE_MAP()

}  // namespace

TEST(Dialog, ClicksAndPostedMessagesRunOnTheDialogsOwnThread) {
  ScriptRenderer script;
  CTestDialog dlg;
  std::thread::id uiThread;
  INT_PTR result = 0;
  UiThread ui([&] {
    uiThread = std::this_thread::get_id();
    result = dlg.DoModal();
  });
  HWND h = script.WaitForDialog(kTestDialogId);
  ASSERT_TRUE(h);
  ASSERT_TRUE(script.Click(h, kIdAction));
  // A message posted from this (another) thread is handled by the dialog's own loop.
  ASSERT_TRUE(PostMessage(h, WM_TEST_PING, 0, 42));
  // Posting only queues the message; waiting on the ping count lets the dialog's thread handle it
  // before lastPing and handlerThread are read.
  ASSERT_TRUE(script.WaitUntil(h, [&](const WindowState&) { return dlg.pings == 1; }));
  EXPECT_EQ(dlg.lastPing, 42);
  EXPECT_EQ(dlg.handlerThread, uiThread);
  // Return presses the focused push button, which the click made the Action button.
  ASSERT_TRUE(script.Enter(h));
  // The count reaches 2: one from the scripted click and one from Return on the focused Action
  // button.
  EXPECT_TRUE(script.WaitUntil(h, [&](const WindowState&) { return dlg.actions == 2; }));
  // From an edit, Return presses the default button, OK.
  ASSERT_TRUE(script.Focus(h, kIdName));
  ASSERT_TRUE(script.Enter(h));
  ui.Join();
  EXPECT_EQ(result, IDOK);
  // The window is gone: its handle no longer takes messages.
  EXPECT_FALSE(PostMessage(h, WM_TEST_PING, 0, 0));
}

TEST(Dialog, EscapeAndCloseBoxCancel) {
  ScriptRenderer script;
  for (bool useCloseBox : {false, true}) {
    CDialog dlg(kTestDialogId);
    INT_PTR result = 0;
    UiThread ui([&] { result = dlg.DoModal(); });
    HWND h = script.WaitForDialog(kTestDialogId);
    ASSERT_TRUE(h);
    ASSERT_TRUE(useCloseBox ? script.Close(h) : script.Escape(h));
    ui.Join();
    EXPECT_EQ(result, IDCANCEL) << useCloseBox;
  }
}

TEST(Dialog, UserCannotReachDisabledOrHiddenControls) {
  ScriptRenderer script;
  CTestDialog dlg;
  UiThread ui([&] { dlg.DoModal(); });
  HWND h = script.WaitForDialog(kTestDialogId);
  ASSERT_TRUE(h);
  ::EnableWindow(GetDlgItem(h, kIdAction), FALSE);
  ::ShowWindow(GetDlgItem(h, kIdName), SW_HIDE);
  // Both actions are refused while the Action button is disabled and the name edit is hidden.
  EXPECT_FALSE(script.Click(h, kIdAction));
  EXPECT_FALSE(script.Type(h, kIdName, L"x"));
  EXPECT_FALSE(script.Control(h, kIdAction).enabled);
  EXPECT_FALSE(script.Control(h, kIdName).visible);
  ::EnableWindow(GetDlgItem(h, kIdAction), TRUE);
  EXPECT_TRUE(script.Click(h, kIdAction));
  // A disabled default button keeps Return from doing anything.
  ASSERT_TRUE(script.Focus(h, kIdPassword));
  ::EnableWindow(GetDlgItem(h, IDOK), FALSE);
  EXPECT_FALSE(script.Enter(h));
  ASSERT_TRUE(script.Escape(h));
  ui.Join();
  // Only the click made after re-enabling the button counted; Return with OK disabled and the
  // final Escape add nothing.
  EXPECT_EQ(dlg.actions, 1);
}

TEST(Dialog, FocusStartsOnTheFirstTabStop) {
  ScriptRenderer script;
  CDialog dlg(kTestDialogId);
  UiThread ui([&] { dlg.DoModal(); });
  HWND h = script.WaitForDialog(kTestDialogId);
  ASSERT_TRUE(h);
  // OK is the first tab stop in the test template, so focus starts there.
  EXPECT_EQ(script.State(h)->focusId, IDOK);
  script.Escape(h);
}

TEST(Dialog, MissingTemplateFailsDoModal) {
  CDialog dlg(12345);
  // No template exists under 12345, so DoModal fails at once with -1 and no UI thread or renderer
  // is needed.
  EXPECT_EQ(dlg.DoModal(), -1);
}

TEST(Dialog, ProgressBarTakesLow16BitsAndClampsItsPosition) {
  ScriptRenderer script;
  CDialog dlg(kTestDialogId);
  UiThread ui([&] { dlg.DoModal(); });
  HWND h = script.WaitForDialog(kTestDialogId);
  ASSERT_TRUE(h);
  CProgressCtrl bar;
  bar.m_hWnd = GetDlgItem(h, kIdProgress);
  bar.SetRange(1, 70000);
  int lo = 0, hi = 0;
  bar.GetRange(lo, hi);
  EXPECT_EQ(lo, 1);
  // 70000 keeps only its low 16 bits: 70000 - 65536 = 4464.
  EXPECT_EQ(hi, 4464);
  bar.SetPos(3);
  EXPECT_EQ(bar.GetPos(), 3);
  bar.SetPos(5000);
  // Positions outside the range are clamped: 5000 becomes the upper bound 4464, and 0 becomes the
  // lower bound 1.
  EXPECT_EQ(bar.GetPos(), 4464);
  bar.SetPos(0);
  EXPECT_EQ(bar.GetPos(), 1);
  // The handle is cleared before the dialog ends, so the wrapper keeps no handle to a destroyed
  // window.
  bar.m_hWnd = nullptr;
  script.Escape(h);
}

TEST(Dialog, ReplaceSelEditsAtTheSelectionAndTypingMarksTheEditModified) {
  ScriptRenderer script;
  CDialog dlg(kTestDialogId);
  UiThread ui([&] { dlg.DoModal(); });
  HWND h = script.WaitForDialog(kTestDialogId);
  ASSERT_TRUE(h);
  CEdit log;
  log.m_hWnd = GetDlgItem(h, kIdLog);
  struct Case {
    const wchar_t* before;
    int selStart, selEnd, limit;
    const wchar_t* inserted;
    const wchar_t* after;
    int caret;
  };
  // In the last case a limit of 5 leaves room for only 2 of the 4 inserted characters, giving
  // "aWXbc" with the caret after them at 3; the reversed selection 4..2 still deletes "cd".
  const Case cases[] = {
      {L"line 1\r\n", 8, 8, 0, L"line 2\r\n", L"line 1\r\nline 2\r\n", 16},  // appended at the end
      {L"abcdef", 2, 4, 0, L"XYZ", L"abXYZef", 5},                            // the selection replaced
      {L"abcdef", 4, 2, 0, L"", L"abef", 2},                                  // reversed, deleted
      {L"abc", 1, 1, 5, L"WXYZ", L"aWXbc", 3},                                // no further than the limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.after)));
    log.LimitText(c.limit);
    log.SetWindowText(c.before);
    log.SetSel(c.selStart, c.selEnd);
    log.ReplaceSel(c.inserted);
    EXPECT_EQ(log.GetWindowText(), c.after);
    EXPECT_EQ(log.GetWindowTextLength(), static_cast<int>(std::wcslen(c.after)));
    int start = -1, end = -1;
    log.GetSel(start, end);
    EXPECT_EQ(start, c.caret);
    EXPECT_EQ(end, c.caret);
    // Edits the program makes through the wrapper leave the modified flag clear; only the user's
    // typing sets it, and SetWindowText clears it again.
    EXPECT_FALSE(log.GetModify());  // the program's own edits
  }
  ASSERT_TRUE(script.Type(h, kIdLog, L"typed"));
  EXPECT_TRUE(log.GetModify());
  log.SetWindowText(L"set again");
  EXPECT_FALSE(log.GetModify());
  log.SetModify(TRUE);
  EXPECT_TRUE(log.GetModify());
  log.m_hWnd = nullptr;
  script.Escape(h);
}
