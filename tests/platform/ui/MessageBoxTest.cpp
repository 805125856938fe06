/*
 * Checks AfxMessageBox through the scripted renderer. Each box type keeps its text and caption and
 * returns the clicked button. Escape answers an information box but not a Yes/No question. A box
 * raised on a worker thread blocks only that worker, while the dialog's thread keeps handling
 * posted messages.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "tests/platform/ui/TestResources.h"

using ui::script::ScriptRenderer;

namespace {

// A private message number in the WM_USER range, used to count deliveries to the dialog.
constexpr UINT WM_TEST_TICK = WM_USER + 9;

class CTickDialog : public CDialog {
 public:
  CTickDialog() : CDialog(kTestDialogId) {}
  std::atomic<int> ticks{0};

 protected:
  LRESULT OnTick(WPARAM, LPARAM) {
    ++ticks;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTickDialog, CDialog)
  ON_MESSAGE(WM_TEST_TICK, &CTickDialog::OnTick)
END_MESSAGE_MAP()

}  // namespace

TEST(MessageBox, KindsAndAnswers) {
  ScriptRenderer script;
  struct Case { UINT type; int click; int expected; };
  const Case cases[] = {
      {MB_OK, IDOK, IDOK},
      {MB_ICONWARNING, IDOK, IDOK},
      {MB_ICONERROR, IDOK, IDOK},
      {MB_ICONINFORMATION, IDOK, IDOK},
      {MB_YESNO | MB_ICONQUESTION, IDYES, IDYES},
      {MB_YESNO | MB_ICONQUESTION, IDNO, IDNO},
  };
  for (const auto& c : cases) {
    int result = 0;
    UiThread ui([&] { result = AfxMessageBox(L"line one\r\nline two", c.type); });
    auto box = script.AnswerMessageBox(c.click);
    ui.Join();
    EXPECT_EQ(box.caption, L"koru-7");
    EXPECT_EQ(box.text, L"line one\r\nline two");
    EXPECT_EQ(box.type, c.type);
    EXPECT_EQ(result, c.expected);
  }
}

TEST(MessageBox, EscapeAnswersOkButNotAYesNoQuestion) {
  ScriptRenderer script;
  int result = 0;
  {
    UiThread ui([&] { result = AfxMessageBox(L"q", MB_YESNO | MB_ICONQUESTION); });
    auto box = script.WaitForMessageBox();
    ASSERT_TRUE(box.hwnd);
    script.Escape(box.hwnd);
    // A Yes/No box has no cancel answer, so Escape leaves it open; waiting 200 ms for it to close
    // fails, and the click then gives the IDNO result.
    EXPECT_FALSE(script.WaitForClosed(box.hwnd, ui::script::milliseconds(200)));
    script.Click(box.hwnd, IDNO);
  }
  EXPECT_EQ(result, IDNO);
  {
    UiThread ui([&] { result = AfxMessageBox(L"i", MB_ICONINFORMATION); });
    auto box = script.WaitForMessageBox();
    script.Escape(box.hwnd);
  }
  EXPECT_EQ(result, IDOK);
}

TEST(MessageBox, WorkerBoxIsModalOnTheWorkerWhileTheDialogKeepsHandlingMessages) {
  ScriptRenderer script;
  CTickDialog dlg;
  UiThread ui([&] { dlg.DoModal(); });
  HWND h = script.WaitForDialog(kTestDialogId);
  ASSERT_TRUE(h);
  std::atomic<int> answer{0};
  std::thread worker([&] { answer = AfxMessageBox(L"from the worker", MB_ICONERROR); });
  auto box = script.WaitForMessageBox();
  ASSERT_TRUE(box.hwnd);
  // While the worker waits in its box, the dialog's thread keeps taking posted messages.
  for (int i = 0; i < 3; ++i) PostMessage(h, WM_TEST_TICK, 0, 0);
  EXPECT_TRUE(script.WaitUntil(h, [&](const WindowState&) { return dlg.ticks == 3; }));
  // The answer is still 0, because the worker stays blocked in its box until the click below
  // answers it.
  EXPECT_EQ(answer, 0);
  script.Click(box.hwnd, IDOK);
  worker.join();
  EXPECT_EQ(answer, IDOK);
  // Escape ends the dialog so its UiThread can finish.
  script.Escape(h);
}
