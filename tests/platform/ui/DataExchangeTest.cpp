/*
 * Drives a modal dialog through a scripted renderer to check data exchange. Members are shown in
 * their controls when the dialog opens and copied back from the controls on OK. A length check on
 * the name rejects OK with a warning until the text fits. The dialog runs DoModal on its own UI
 * thread, while the test waits for the window, acts on it, and joins that thread before reading
 * the members.
 */
#include <gtest/gtest.h>

#include "tests/platform/ui/TestResources.h"

using ui::script::ScriptRenderer;

namespace {

class CFormDialog : public CDialog {
 public:
  CFormDialog() : CDialog(kTestDialogId) {}
  std::wstring m_strName = L"initial";
  std::wstring m_strLog;
  int m_bCheck = 1;
  int m_nRadio = 2;
  CEdit m_editLog;

 protected:
  // DDV_MaxChars both gives the name edit its limit of 5 when shown and, on OK, rejects a longer
  // name; DDX_Control attaches m_editLog to the log edit only while the window lives.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kIdName, m_strName);
    DDV_MaxChars(pDX, m_strName, 5);
    DDX_Text(pDX, kIdLog, m_strLog);
    DDX_Check(pDX, kIdCheck, m_bCheck);
    DDX_Radio(pDX, kIdRadioA, m_nRadio);
    DDX_Control(pDX, kIdLog, m_editLog);
  }
};

}  // namespace

TEST(DataExchange, ShowsMembersAndTakesWhatTheUserEntered) {
  ScriptRenderer script;
  CFormDialog dlg;
  INT_PTR result = 0;
  UiThread ui([&] { result = dlg.DoModal(); });
  HWND h = script.WaitForDialog(kTestDialogId);
  ASSERT_TRUE(h);
  EXPECT_EQ(script.Control(h, kIdName).text, L"initial");  // shown as it was, longer than the limit
  EXPECT_EQ(script.Control(h, kIdName).textLimit, 5);
  EXPECT_EQ(script.Control(h, kIdCheck).check, BST_CHECKED);
  // m_nRadio = 2 selects the third button of the group that starts at kIdRadioA.
  EXPECT_EQ(script.Control(h, kIdRadioC).check, BST_CHECKED);
  EXPECT_EQ(script.Control(h, kIdRadioA).check, BST_UNCHECKED);
  EXPECT_EQ(dlg.m_editLog.m_hWnd, GetDlgItem(h, kIdLog));

  // The control refuses what goes past its limit; a single-line edit takes no line breaks.
  ASSERT_TRUE(script.Type(h, kIdName, L"abc\r\ndefgh"));
  // The line break is dropped, and the limit of 5 cuts "abcdefgh" to "abcde".
  EXPECT_EQ(script.Control(h, kIdName).text, L"abcde");
  ASSERT_TRUE(script.Type(h, kIdLog, L"one\r\ntwo"));
  ASSERT_TRUE(script.Click(h, kIdCheck));
  ASSERT_TRUE(script.Click(h, kIdRadioA));
  EXPECT_EQ(script.Control(h, kIdRadioC).check, BST_UNCHECKED);
  EXPECT_EQ(script.Control(h, kIdOther).check, BST_UNCHECKED);  // another group is left alone
  ASSERT_TRUE(script.Enter(h));
  ui.Join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.m_strName, L"abcde");
  EXPECT_EQ(dlg.m_strLog, L"one\r\ntwo");
  EXPECT_EQ(dlg.m_bCheck, 0);
  // Clicking the first radio button reads back as index 0.
  EXPECT_EQ(dlg.m_nRadio, 0);
  EXPECT_EQ(dlg.m_editLog.m_hWnd, nullptr);  // the window went, the object stays
}

TEST(DataExchange, TooLongTextFailsValidationWithAMessageAndKeepsTheDialogOpen) {
  ScriptRenderer script;
  CFormDialog dlg;
  INT_PTR result = 0;
  UiThread ui([&] { result = dlg.DoModal(); });
  HWND h = script.WaitForDialog(kTestDialogId);
  ASSERT_TRUE(h);
  ASSERT_TRUE(script.Enter(h));  // "initial" has 7 characters, the limit is 5
  auto box = script.AnswerMessageBox(IDOK);
  EXPECT_EQ(box.text, L"Enter no more than 5 characters.");
  EXPECT_EQ(box.Icon(), MB_ICONWARNING);
  EXPECT_TRUE(script.WaitUntil(h, [](const WindowState& s) { return s.focusId == kIdName; }));
  ASSERT_TRUE(script.Type(h, kIdName, L"ok"));
  ASSERT_TRUE(script.Enter(h));
  ui.Join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.m_strName, L"ok");
}

TEST(DataExchange, RadioWithNothingCheckedReadsMinusOne) {
  ScriptRenderer script;
  CFormDialog dlg;
  // -1 means no radio button of the group is checked when the dialog is shown, and reading back a
  // group with nothing checked also gives -1.
  dlg.m_nRadio = -1;
  dlg.m_strName = L"x";
  UiThread ui([&] { dlg.DoModal(); });
  HWND h = script.WaitForDialog(kTestDialogId);
  ASSERT_TRUE(h);
  ASSERT_TRUE(script.Enter(h));
  ui.Join();
  EXPECT_EQ(dlg.m_nRadio, -1);
}
