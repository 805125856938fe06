// Message boxes shown by the GTK renderer, asked from a worker thread as the program's workers do.
#include <gtest/gtest.h>

#include "platform/ui/MessageBox.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"
#include "tests/platform/ui/gtk/XDisplayTool.h"

TEST(GtkMessageBoxTest, ReturnAnswersOkAndTheTextKeepsItsLineBreaks) {
  std::atomic<int> answer{0};
  // The box is asked from a worker thread; WaitDone lets the test wait until AfxMessageBox has
  // returned its answer.
  ModalThread worker([&] { answer = AfxMessageBox(L"First line\r\n二行目の日本語", MB_OK | MB_ICONINFORMATION); });
  auto box = WaitForShown(WindowKind::MessageBox);
  ASSERT_TRUE(box);
  ASSERT_TRUE(Renderer().Flush());
  auto text = Renderer().ReadControl(*box, kMessageBoxTextId);
  ASSERT_TRUE(text);
  // The CR LF in the message reaches the label as a single LF.
  EXPECT_EQ(text->text, L"First line\n二行目の日本語");
  auto ok = Renderer().ReadControl(*box, IDOK);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->text, L"OK");
  auto window = Renderer().ReadWindow(*box);
  ASSERT_TRUE(window);
  // The window's title is the application's name, and the box is modal.
  EXPECT_EQ(window->title, AfxGetAppName());
  EXPECT_TRUE(window->modal);

  // The X window is found by its title before any keys are sent to it.
  auto xid = XDisplayTool::WaitForWindow("koru-7");
  ASSERT_TRUE(xid);
  ASSERT_TRUE(XDisplayTool::Focus(*xid));
  ASSERT_TRUE(XDisplayTool::Key({"Return"}));
  ASSERT_TRUE(worker.WaitDone());
  EXPECT_EQ(answer, IDOK);
}

TEST(GtkMessageBoxTest, YesNoBoxWantsAnAnswerAndReturnTakesTheFocusedButton) {
  std::atomic<int> answer{0};
  ModalThread worker([&] { answer = AfxMessageBox(L"Replace the file?", MB_YESNO | MB_ICONQUESTION); });
  auto box = WaitForShown(WindowKind::MessageBox);
  ASSERT_TRUE(box);
  ASSERT_TRUE(Renderer().Flush());
  auto yes = Renderer().ReadControl(*box, IDYES);
  auto no = Renderer().ReadControl(*box, IDNO);
  ASSERT_TRUE(yes && no);
  // The Yes label carries GTK's mnemonic underscore, and that button starts with the focus.
  EXPECT_EQ(yes->text, L"_Yes");
  EXPECT_TRUE(yes->hasFocus);

  auto xid = XDisplayTool::WaitForWindow("koru-7");
  ASSERT_TRUE(xid);
  ASSERT_TRUE(XDisplayTool::Focus(*xid));
  // Escape does not answer a Yes/No box; Tab moves to No, and Return answers with the focused button.
  ASSERT_TRUE(XDisplayTool::Key({"Escape", "Tab", "Return"}));
  ASSERT_TRUE(worker.WaitDone());
  // Escape was ignored, so Tab followed by Return chose No.
  EXPECT_EQ(answer, IDNO);
}
