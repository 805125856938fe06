// The GTK renderer showing a dialog: the user's input reaches the framework, the framework's changes
// reach the widgets, and the widgets sit where the template puts them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/ui/IconResource.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/gtk/GtkTestResources.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"
#include "tests/platform/ui/gtk/XDisplayTool.h"

namespace {

class ControlsDialog : public CDialog {
 public:
  explicit ControlsDialog(const DialogTemplate& tmpl = ControlsTemplate()) : CDialog(&tmpl) {}

  std::atomic<HWND> shown{nullptr};
  std::atomic<int> actionClicks{0}, checkClicks{0}, radioAClicks{0}, radioBClicks{0};
  std::wstring m_strName;
  CProgressCtrl m_progress;
  CEdit m_log;
  CEdit m_password;

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_progress.SubclassDlgItem(kIdProgress, this);
    m_log.SubclassDlgItem(kIdLog, this);
    m_password.SubclassDlgItem(kIdPassword, this);
    SetIcon(reinterpret_cast<HICON>(const_cast<IconResource*>(FindIconResource(kTestIconId))), TRUE);
    shown = m_hWnd;
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kIdName, m_strName); }

  void OnAction() { ++actionClicks; }
  void OnCheck() { ++checkClicks; }
  void OnRadioA() { ++radioAClicks; }
  void OnRadioB() { ++radioBClicks; }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ControlsDialog, CDialog)
  ON_BN_CLICKED(kIdAction, &ControlsDialog::OnAction)
  ON_BN_CLICKED(kIdCheck, &ControlsDialog::OnCheck)
  ON_BN_CLICKED(kIdRadioA, &ControlsDialog::OnRadioA)
  ON_BN_CLICKED(kIdRadioB, &ControlsDialog::OnRadioB)
END_MESSAGE_MAP()

// A dialog shown by DoModal on a thread of its own, with its X window found by its title.
class ShownDialog {
 public:
  explicit ShownDialog(ControlsDialog& dialog, const std::string& title = "GTK test dialog")
      : m_modal([this, &dialog] { result = dialog.DoModal(); }) {
    if (!WaitFor([&] { return dialog.shown.load() != nullptr; })) return;
    hwnd = dialog.shown;
    if (!Renderer().Flush()) return;
    if (auto found = XDisplayTool::WaitForWindow(title)) xid = *found;
  }

  bool Ready() const { return hwnd && xid; }
  bool WaitDone() { return m_modal.WaitDone(); }

  GtkControlView Control(int id) const {
    auto view = Renderer().ReadControl(hwnd, id);
    EXPECT_TRUE(view) << "control " << id;
    return view.value_or(GtkControlView{});
  }
  bool Click(int id) const {
    GtkControlView v = Control(id);
    return XDisplayTool::Click(xid, v.x + v.width / 2, v.y + v.height / 2);
  }

  HWND hwnd = nullptr;
  unsigned long xid = 0;
  std::atomic<INT_PTR> result{0};

 private:
  ModalThread m_modal;
};

std::wstring FrameworkText(HWND hwnd, int id) {
  auto c = FrameworkControl(hwnd, id);
  return c ? c->text : L"<gone>";
}

int FrameworkCheck(HWND hwnd, int id) {
  auto c = FrameworkControl(hwnd, id);
  return c ? c->check : -1;
}

}  // namespace

TEST(GtkDialogTest, UserInputReachesTheFramework) {
  ControlsDialog dlg;
  ShownDialog shown(dlg);
  ASSERT_TRUE(shown.Ready());
  HWND hwnd = shown.hwnd;
  auto window = Renderer().ReadWindow(hwnd);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->xid, shown.xid);
  ASSERT_TRUE(XDisplayTool::Focus(shown.xid));

  // Typing, Japanese included, arrives as the edit's whole text.
  ASSERT_TRUE(shown.Click(kIdName));
  ASSERT_TRUE(XDisplayTool::Type("Koru 7 更新"));
  EXPECT_TRUE(WaitFor([&] { return FrameworkText(hwnd, kIdName) == L"Koru 7 更新"; })) << FrameworkText(hwnd, kIdName).size();

  // A password edit masks with the framework's character and reports the plain text.
  ASSERT_TRUE(shown.Click(kIdPassword));
  ASSERT_TRUE(XDisplayTool::Type("s3cret"));
  EXPECT_TRUE(WaitFor([&] { return FrameworkText(hwnd, kIdPassword) == L"s3cret"; }));
  GtkControlView password = shown.Control(kIdPassword);
  EXPECT_FALSE(password.textVisible);
  EXPECT_EQ(password.invisibleChar, L'\x25CF');

  // Return in a multi-line edit that wants returns is a line break, which the edit holds as CR LF.
  ASSERT_TRUE(shown.Click(kIdLog));
  ASSERT_TRUE(XDisplayTool::Type("one"));
  ASSERT_TRUE(XDisplayTool::Key({"Return"}));
  ASSERT_TRUE(XDisplayTool::Type("two"));
  EXPECT_TRUE(WaitFor([&] { return FrameworkText(hwnd, kIdLog) == L"one\r\ntwo"; }));

  // A check box click toggles the framework's state once and reaches the dialog's handler once.
  ASSERT_TRUE(shown.Click(kIdCheck));
  EXPECT_TRUE(WaitFor([&] { return FrameworkCheck(hwnd, kIdCheck) == BST_CHECKED && dlg.checkClicks == 1; }));
  ASSERT_TRUE(Renderer().Flush());
  EXPECT_TRUE(shown.Control(kIdCheck).active);
  ASSERT_TRUE(shown.Click(kIdCheck));
  EXPECT_TRUE(WaitFor([&] { return FrameworkCheck(hwnd, kIdCheck) == BST_UNCHECKED && dlg.checkClicks == 2; }));

  // Radio buttons: the button clicked reports, the one GTK unchecks in passing does not.
  ASSERT_TRUE(shown.Click(kIdRadioB));
  EXPECT_TRUE(WaitFor([&] { return FrameworkCheck(hwnd, kIdRadioB) == BST_CHECKED && dlg.radioBClicks == 1; }));
  ASSERT_TRUE(shown.Click(kIdRadioA));
  EXPECT_TRUE(WaitFor([&] {
    return FrameworkCheck(hwnd, kIdRadioA) == BST_CHECKED && FrameworkCheck(hwnd, kIdRadioB) == BST_UNCHECKED &&
           dlg.radioAClicks == 1;
  }));
  ASSERT_TRUE(Renderer().Flush());
  EXPECT_EQ(dlg.radioBClicks, 1);
  EXPECT_TRUE(shown.Control(kIdRadioA).active);
  EXPECT_FALSE(shown.Control(kIdRadioB).active);

  ASSERT_TRUE(shown.Click(kIdAction));
  EXPECT_TRUE(WaitFor([&] { return dlg.actionClicks == 1; }));

  // Return in a single-line edit is the default button: OK takes the fields and ends the dialog.
  ASSERT_TRUE(shown.Click(kIdName));
  ASSERT_TRUE(XDisplayTool::Key({"Return"}));
  ASSERT_TRUE(shown.WaitDone());
  EXPECT_EQ(shown.result, IDOK);
  EXPECT_EQ(dlg.m_strName, L"Koru 7 更新");
  EXPECT_EQ(dlg.actionClicks, 1);
}

TEST(GtkDialogTest, TabFollowsTheTemplateOrderAndTheFrameworkFollowsTheFocus) {
  ControlsDialog dlg;
  ShownDialog shown(dlg);
  ASSERT_TRUE(shown.Ready());
  auto focusId = [&] {
    auto s = FrameworkState(shown.hwnd);
    return s ? s->focusId : -1;
  };
  // The first tab stop has the focus from the start.
  EXPECT_EQ(focusId(), IDOK);
  EXPECT_TRUE(shown.Control(IDOK).hasFocus);
  ASSERT_TRUE(XDisplayTool::Focus(shown.xid));
  ASSERT_TRUE(shown.Click(kIdName));
  EXPECT_TRUE(WaitFor([&] { return focusId() == kIdName; }));
  // The log lies right of the name edit, but the password edit comes next in the template.
  ASSERT_TRUE(XDisplayTool::Key({"Tab"}));
  EXPECT_TRUE(WaitFor([&] { return focusId() == kIdPassword; }));
  ASSERT_TRUE(XDisplayTool::Key({"Tab"}));
  EXPECT_TRUE(WaitFor([&] { return focusId() == kIdLog; }));
  // A radio group with no button checked is reached at its first button.
  ASSERT_TRUE(XDisplayTool::Key({"Tab", "Tab"}));
  EXPECT_TRUE(WaitFor([&] { return focusId() == kIdRadioA; }));
  ASSERT_TRUE(XDisplayTool::Key({"shift+Tab", "shift+Tab", "shift+Tab"}));
  EXPECT_TRUE(WaitFor([&] { return focusId() == kIdPassword; }));
  // With the focus on a push button, Return is that button's.
  ASSERT_TRUE(XDisplayTool::Key({"shift+Tab", "shift+Tab"}));
  EXPECT_TRUE(WaitFor([&] { return focusId() == kIdAction; }));
  ASSERT_TRUE(XDisplayTool::Key({"Return"}));
  EXPECT_TRUE(WaitFor([&] { return dlg.actionClicks == 1; }));
  ASSERT_TRUE(XDisplayTool::Key({"Escape"}));
  ASSERT_TRUE(shown.WaitDone());
  EXPECT_EQ(dlg.actionClicks, 1);
}

TEST(GtkDialogTest, EchoOfTypingLeavesTheCaretWhereTheUserPutIt) {
  ControlsDialog dlg;
  ShownDialog shown(dlg);
  ASSERT_TRUE(shown.Ready());
  ASSERT_TRUE(XDisplayTool::Focus(shown.xid));
  ASSERT_TRUE(shown.Click(kIdName));
  ASSERT_TRUE(XDisplayTool::Type("abc"));
  ASSERT_TRUE(WaitFor([&] { return FrameworkText(shown.hwnd, kIdName) == L"abc"; }));
  ASSERT_TRUE(Renderer().Flush());
  // Each key's echo comes back from the framework with the caret at the end; it must not move the
  // user's caret, or "XY" would not land between the a and the b.
  ASSERT_TRUE(XDisplayTool::Key({"Left", "Left"}));
  ASSERT_TRUE(XDisplayTool::Type("XY"));
  EXPECT_TRUE(WaitFor([&] { return FrameworkText(shown.hwnd, kIdName) == L"aXYbc"; }));
  ASSERT_TRUE(XDisplayTool::Key({"Escape"}));
  ASSERT_TRUE(shown.WaitDone());
  EXPECT_EQ(shown.result, IDCANCEL);
}

namespace {

DWORD StreamFromString(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* written) {
  auto* rest = reinterpret_cast<std::string*>(cookie);
  const size_t n = std::min(rest->size(), static_cast<size_t>(size));
  std::memcpy(buffer, rest->data(), n);
  rest->erase(0, n);
  *written = static_cast<LONG>(n);
  return 0;
}

}  // namespace

TEST(GtkDialogTest, WidgetsFollowTheFramework) {
  ControlsDialog dlg;
  ShownDialog shown(dlg);
  ASSERT_TRUE(shown.Ready());

  // Changes made from another thread than the dialog's, as a worker makes them.
  dlg.GetDlgItem(kIdName)->SetWindowText(L"from the program");
  CEdit::LimitText(::GetDlgItem(shown.hwnd, kIdName), 20);
  dlg.GetDlgItem(kIdAction)->ShowWindow(SW_HIDE);
  dlg.GetDlgItem(kIdName)->EnableWindow(FALSE);
  dlg.m_progress.SetRange32(0, 200);
  dlg.m_progress.SetPos(50);
  dlg.CheckDlgButton(kIdCheck, BST_CHECKED);
  dlg.CheckDlgButton(kIdRadioB, BST_CHECKED);
  dlg.m_log.SetWindowText(L"line1\r\nline2\r\nline3");
  dlg.m_log.SetSel(7, 12);  // "line2"
  dlg.m_password.SetWindowText(L"hidden");
  dlg.m_password.SetPasswordChar(0);
  dlg.m_password.SetReadOnly(TRUE);
  std::string rtf = R"({\rtf1\ansi Plain {\b bold} and {\i italic}\par Second})";
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&rtf), 0, &StreamFromString};
  StreamInRichEdit(::GetDlgItem(shown.hwnd, kIdRich), SF_RTF, es);
  ASSERT_TRUE(Renderer().Flush());

  GtkControlView name = shown.Control(kIdName);
  EXPECT_EQ(name.text, L"from the program");
  EXPECT_EQ(name.maxLength, 20);
  EXPECT_TRUE(name.visible);
  EXPECT_FALSE(name.sensitive);
  EXPECT_FALSE(shown.Control(kIdAction).visible);
  EXPECT_DOUBLE_EQ(shown.Control(kIdProgress).fraction, 0.25);
  EXPECT_TRUE(shown.Control(kIdCheck).active);
  EXPECT_FALSE(shown.Control(kIdRadioA).active);
  EXPECT_TRUE(shown.Control(kIdRadioB).active);
  EXPECT_FALSE(shown.Control(kIdRadioC).active);
  GtkControlView log = shown.Control(kIdLog);
  EXPECT_EQ(log.text, L"line1\nline2\nline3");
  EXPECT_EQ(log.selStart, 6);
  EXPECT_EQ(log.selEnd, 11);
  GtkControlView password = shown.Control(kIdPassword);
  EXPECT_EQ(password.text, L"hidden");
  EXPECT_TRUE(password.textVisible);
  EXPECT_FALSE(password.editable);
  EXPECT_EQ(shown.Control(kIdRich).text, L"Plain bold and italic\nSecond");

  // Mirroring the program's check marks is no click: once a command posted now has come through the
  // dialog's queue, no click may have come before it, and the marks are still the program's.
  ::PostMessage(shown.hwnd, WM_COMMAND, MAKEWPARAM(kIdAction, BN_CLICKED), 0);
  ASSERT_TRUE(WaitFor([&] { return dlg.actionClicks == 1; }));
  EXPECT_EQ(dlg.checkClicks, 0);
  EXPECT_EQ(dlg.radioBClicks, 0);
  EXPECT_EQ(FrameworkCheck(shown.hwnd, kIdCheck), BST_CHECKED);
  EXPECT_EQ(FrameworkCheck(shown.hwnd, kIdRadioB), BST_CHECKED);

  // The framework can uncheck a whole radio group, which GTK alone cannot show; and bring back what
  // it hid.
  dlg.CheckDlgButton(kIdRadioB, BST_UNCHECKED);
  dlg.GetDlgItem(kIdAction)->ShowWindow(SW_SHOW);
  dlg.m_progress.SetRange32(10, 10);
  ASSERT_TRUE(Renderer().Flush());
  EXPECT_FALSE(shown.Control(kIdRadioA).active);
  EXPECT_FALSE(shown.Control(kIdRadioB).active);
  EXPECT_FALSE(shown.Control(kIdRadioC).active);
  EXPECT_TRUE(shown.Control(kIdAction).visible);
  EXPECT_DOUBLE_EQ(shown.Control(kIdProgress).fraction, 0.0);

  // The focus follows the framework's.
  dlg.GetDlgItem(kIdLog)->SetFocus();
  ASSERT_TRUE(Renderer().Flush());
  EXPECT_TRUE(shown.Control(kIdLog).hasFocus);
  EXPECT_FALSE(shown.Control(kIdName).hasFocus);

  ASSERT_TRUE(XDisplayTool::Focus(shown.xid));
  ASSERT_TRUE(XDisplayTool::Key({"Escape"}));
  ASSERT_TRUE(shown.WaitDone());
  EXPECT_EQ(shown.result, IDCANCEL);
}

TEST(GtkDialogTest, LogScrollsToTheCaretWhenAsked) {
  ControlsDialog dlg;
  ShownDialog shown(dlg);
  ASSERT_TRUE(shown.Ready());
  std::wstring log;
  for (int i = 1; i <= 40; ++i) log += L"Line " + std::to_wstring(i) + L"\r\n";
  dlg.m_log.SetWindowText(log);
  dlg.m_log.SetSel(static_cast<int>(log.size()), static_cast<int>(log.size()));
  ASSERT_TRUE(Renderer().Flush());
  // Moving the caret alone does not scroll, as with the edit control the program was written for.
  EXPECT_EQ(shown.Control(kIdLog).scrollY, 0);

  dlg.m_log.ScrollCaret();
  ASSERT_TRUE(Renderer().Flush());
  GtkControlView scrolled = shown.Control(kIdLog);
  EXPECT_GT(scrolled.scrollY, scrolled.height);
  EXPECT_EQ(scrolled.selStart, static_cast<int>(log.size()) - 40);  // one character per CR LF

  // A log that grows quickly, scrolled to its end at each growth, ends with its end in view.
  std::wstring grown = log;
  for (int i = 41; i <= 400; ++i) {
    const std::wstring line = L"Downloading file: Data\\Vehicles\\model-" + std::to_wstring(i) + L".dat - 25218 bytes: OK\r\n\r\n";
    dlg.m_log.SetSel(static_cast<int>(grown.size()), static_cast<int>(grown.size()));
    dlg.m_log.ReplaceSel(line);
    grown += line;
    dlg.m_log.ScrollCaret();
  }
  ASSERT_TRUE(Renderer().Flush());
  ASSERT_TRUE(Renderer().Flush());
  {
    const GtkControlView end = shown.Control(kIdLog);
    EXPECT_GE(end.scrollY, end.scrollMax - 2) << end.scrollY << " of " << end.scrollMax;
  }

  // A caret at the start, scrolled to, brings the view back to the top.
  dlg.m_log.SetWindowText(log + L"Line 41\r\n");
  dlg.m_log.SetSel(0, 0);
  dlg.m_log.ScrollCaret();
  ASSERT_TRUE(Renderer().Flush());
  EXPECT_EQ(shown.Control(kIdLog).scrollY, 0);

  ASSERT_TRUE(XDisplayTool::Focus(shown.xid));
  ASSERT_TRUE(XDisplayTool::Key({"Escape"}));
  ASSERT_TRUE(shown.WaitDone());
}

// A log that grows by appends is mirrored by inserting the new text; whatever else changes it (a
// replacement, text that merely looks appended after the user typed) must still show exactly the
// framework's text.
TEST(GtkDialogTest, GrowingLogShowsExactlyTheFrameworksText) {
  ControlsDialog dlg;
  ShownDialog shown(dlg);
  ASSERT_TRUE(shown.Ready());
  struct Step {
    const char* what;
    std::function<void()> change;
    std::wstring view;
    bool caretAtEnd = true;  // else at the start, where a new text puts it
  };
  const std::vector<Step> steps = {
      {"first text", [&] { dlg.m_log.SetWindowText(L"one\r\n"); }, L"one\n", false},
      {"appended", [&] { dlg.m_log.SetSel(5, 5); dlg.m_log.ReplaceSel(L"two\r\n"); }, L"one\ntwo\n"},
      {"a CR LF split between two appends",
       [&] {
         dlg.m_log.SetSel(10, 10);
         dlg.m_log.ReplaceSel(L"three\r");
         ASSERT_TRUE(Renderer().Flush());
         dlg.m_log.SetSel(16, 16);
         dlg.m_log.ReplaceSel(L"\nfour");
       },
       L"one\ntwo\nthree\nfour"},
      {"replaced", [&] { dlg.m_log.SetWindowText(L"fresh"); }, L"fresh", false},
      {"typed by the user, then appended to the framework's text",
       [&] {
         ASSERT_TRUE(XDisplayTool::Focus(shown.xid));
         ASSERT_TRUE(shown.Click(kIdLog));
         ASSERT_TRUE(XDisplayTool::Key({"ctrl+End"}));
         ASSERT_TRUE(XDisplayTool::Type("X"));
         ASSERT_TRUE(WaitFor([&] { return FrameworkText(shown.hwnd, kIdLog) == L"freshX"; }));
         ASSERT_TRUE(Renderer().Flush());
         dlg.m_log.SetWindowText(L"fresh");
         dlg.m_log.SetSel(5, 5);
         dlg.m_log.ReplaceSel(L" line");
       },
       L"fresh line"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ASSERT_TRUE(Renderer().Flush());
    const GtkControlView log = shown.Control(kIdLog);
    EXPECT_EQ(log.text, step.view);
    EXPECT_EQ(log.selStart, step.caretAtEnd ? static_cast<int>(step.view.size()) : 0);
  }
  ASSERT_TRUE(XDisplayTool::Focus(shown.xid));
  ASSERT_TRUE(XDisplayTool::Key({"Escape"}));
  ASSERT_TRUE(shown.WaitDone());
}

TEST(GtkDialogTest, ControlsFillExactlyTheirTemplateCells) {
  ControlsDialog dlg;
  ShownDialog shown(dlg);
  ASSERT_TRUE(shown.Ready());
  const DialogTemplate& t = ControlsTemplate();
  auto window = Renderer().ReadWindow(shown.hwnd);
  ASSERT_TRUE(window);

  // An 8-point sans font at 96 dpi has base units near 6 x 13 pixels.
  const double unitX = window->width / double(t.cx), unitY = window->height / double(t.cy);
  EXPECT_GE(unitX * 4, 5);
  EXPECT_LE(unitX * 4, 9);
  EXPECT_GE(unitY * 8, 10);
  EXPECT_LE(unitY * 8, 20);

  // Every control sits in its cell, whatever size the theme would give the widget (an entry asks for
  // more than 14 units' height in most themes).
  for (const DialogItemTemplate& item : t.items) {
    GtkControlView v = shown.Control(item.id);
    SCOPED_TRACE(item.id);
    EXPECT_NEAR(v.x, item.x * unitX, 1.5);
    EXPECT_NEAR(v.y, item.y * unitY, 1.5);
    EXPECT_NEAR(v.width, item.cx * unitX, 1.5);
    EXPECT_NEAR(v.height, item.cy * unitY, 1.5);
  }
  EXPECT_TRUE(shown.Control(IDOK).isDefault);
}

TEST(GtkDialogTest, MainWindowHasNoCloseBoxButATaskbarEntryAndItsIcon) {
  ControlsDialog main(MainWindowTemplate());
  ShownDialog shown(main, "GTK main window");
  ASSERT_TRUE(shown.Ready());
  auto window = Renderer().ReadWindow(shown.hwnd);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, L"GTK main window");
  EXPECT_FALSE(window->deletable);
  EXPECT_FALSE(window->resizable);
  EXPECT_FALSE(window->skipTaskbar);
  EXPECT_EQ(window->iconWidth, 16);

  // A dialog opened over it has a close box.
  ControlsDialog over;
  ShownDialog overShown(over);
  ASSERT_TRUE(overShown.Ready());
  auto dialog = Renderer().ReadWindow(overShown.hwnd);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->deletable);
  EXPECT_TRUE(dialog->modal);
  // Its close box is the cancel command.
  ASSERT_TRUE(XDisplayTool::RequestClose(overShown.xid));
  ASSERT_TRUE(overShown.WaitDone());
  EXPECT_EQ(overShown.result, IDCANCEL);

  // The main window's close request is refused: the Exit click that follows is what ends it.
  ASSERT_TRUE(XDisplayTool::RequestClose(shown.xid));
  ASSERT_TRUE(Renderer().Flush());
  ASSERT_TRUE(XDisplayTool::Focus(shown.xid));
  ASSERT_TRUE(shown.Click(IDOK));
  ASSERT_TRUE(shown.WaitDone());
  EXPECT_EQ(shown.result, IDOK);
}

TEST(GtkDialogTest, ScreenshotOfAJapaneseDialog) {
  ControlsDialog dlg;
  ShownDialog shown(dlg);
  ASSERT_TRUE(shown.Ready());
  dlg.GetDlgItem(kIdName)->SetWindowText(L"シリアル番号 K7-0042");
  dlg.m_log.SetWindowText(L"更新を開始します。\r\nファイルを確認しています…\r\n完了しました。");
  dlg.m_progress.SetPos(60);
  dlg.CheckDlgButton(kIdCheck, BST_CHECKED);
  dlg.CheckDlgButton(kIdRadioB, BST_CHECKED);
  std::string rtf = R"({\rtf1\ansi {\b \u12503?\u12521?\u12452?\u12496?\u12471?\u12540?}\par Normal {\i italic} {\ul under}})";
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&rtf), 0, &StreamFromString};
  StreamInRichEdit(::GetDlgItem(shown.hwnd, kIdRich), SF_RTF, es);
  ASSERT_TRUE(Renderer().Flush());
  EXPECT_EQ(shown.Control(kIdJapanese).text, kJapaneseText);

  const std::string path = (std::filesystem::current_path() / "gtk_test_dialog.png").string();
  std::filesystem::remove(path);
  ASSERT_TRUE(XDisplayTool::Screenshot(shown.xid, path));
  EXPECT_GT(std::filesystem::file_size(path), 1000u);
  std::printf("screenshot: %s\n", path.c_str());

  ASSERT_TRUE(XDisplayTool::Focus(shown.xid));
  ASSERT_TRUE(XDisplayTool::Key({"Escape"}));
  ASSERT_TRUE(shown.WaitDone());
}
