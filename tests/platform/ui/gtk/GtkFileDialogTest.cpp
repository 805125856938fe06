// The Save As dialog through GTK's file chooser: the framework's own overwrite question, and the
// chooser asking again when the user declines it.
#include <gtest/gtest.h>

#include "platform/os/TextConvert.h"
#include "platform/ui/gtk/GtkFileChooserWindow.h"
#include "tests/platform/ui/gtk/GtkTestSupport.h"
#include "tests/platform/ui/gtk/XDisplayTool.h"
#include "tests/support/TempDir.h"

// An existing file makes the overwrite prompt appear when the chooser accepts its name.
TEST(GtkFileDialogTest, DeclinedOverwriteShowsTheChooserAgain) {
  koru::test::TempDir dir;
  dir.Write("manual.pdf", "%PDF-1.4 existing");
  const std::wstring initial = Utf8ToWide((dir / "manual.pdf").string());

  std::atomic<INT_PTR> result{0};
  std::wstring chosen;
  // DoModal runs on its own thread while this thread drives the display; result and chosen are
  // read only after WaitDone.
  ModalThread modal([&] {
    CFileDialog dialog(FALSE, L"pdf", initial.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       L"PDF Document (*.pdf)|*.pdf|All files (*.*)|*.*||");
    result = dialog.DoModal();
    chosen = dialog.GetPathName();
  });
  auto chooser = WaitForShown(WindowKind::FileDialog);
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(Renderer().Flush());
  // Control 0 of the chooser holds the name field and the filter labels. The pipe-separated filter
  // string yields two labels, and the patterns are not among them.
  auto fields = Renderer().ReadControl(*chooser, 0);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->text, L"manual.pdf");
  EXPECT_EQ(fields->items, (std::vector<std::wstring>{L"PDF Document (*.pdf)", L"All files (*.*)"}));

  // Accepting the existing file: GTK does not ask, the framework does, and No sends the user back.
  auto xid = XDisplayTool::WaitForWindow("Save As");
  ASSERT_TRUE(xid);
  ASSERT_TRUE(XDisplayTool::Focus(*xid));
  ASSERT_TRUE(XDisplayTool::Key({"Return"}));
  auto question = WaitForShown(WindowKind::MessageBox);
  ASSERT_TRUE(question);
  ASSERT_TRUE(Renderer().Flush());
  auto chooserWhileAsking = Renderer().ReadWindow(*chooser);
  ASSERT_TRUE(chooserWhileAsking);
  // The chooser stays hidden while the framework's question is shown.
  EXPECT_FALSE(chooserWhileAsking->visible);
  auto questionXid = XDisplayTool::WaitForWindow("koru-7");
  ASSERT_TRUE(questionXid);
  ASSERT_TRUE(XDisplayTool::Focus(*questionXid));
  // The focus starts on Yes, so Tab moves to No and Return answers No.
  ASSERT_TRUE(XDisplayTool::Key({"Tab", "Return"}));

  // Answering No sends the user back, so the test waits for the chooser to be shown again.
  ASSERT_TRUE(WaitFor([&] {
    auto view = Renderer().ReadWindow(*chooser);
    return view && view->visible;
  }));
  ASSERT_TRUE(Renderer().Flush());
  xid = XDisplayTool::WaitForWindow("Save As");
  ASSERT_TRUE(xid);
  ASSERT_TRUE(XDisplayTool::Focus(*xid));
  // ctrl+a selects the whole name so that the typed text replaces it.
  ASSERT_TRUE(XDisplayTool::Key({"ctrl+a"}));
  ASSERT_TRUE(XDisplayTool::Type("renamed"));
  ASSERT_TRUE(XDisplayTool::Key({"Return"}));
  ASSERT_TRUE(modal.WaitDone());
  EXPECT_EQ(result, IDOK);
  // The framework adds the default extension to the name the chooser gave.
  EXPECT_EQ(chosen, Utf8ToWide((dir / "renamed.pdf").string()));
}

// Escape in the chooser makes DoModal return IDCANCEL.
TEST(GtkFileDialogTest, CancelAnswersNothing) {
  std::atomic<INT_PTR> result{0};
  ModalThread modal([&] {
    CFileDialog dialog(FALSE, L"pdf", L"manual.pdf", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, L"PDF (*.pdf)|*.pdf||");
    result = dialog.DoModal();
  });
  ASSERT_TRUE(WaitForShown(WindowKind::FileDialog));
  ASSERT_TRUE(Renderer().Flush());
  auto xid = XDisplayTool::WaitForWindow("Save As");
  ASSERT_TRUE(xid);
  ASSERT_TRUE(XDisplayTool::Focus(*xid));
  ASSERT_TRUE(XDisplayTool::Key({"Escape"}));
  ASSERT_TRUE(modal.WaitDone());
  EXPECT_EQ(result, IDCANCEL);
}

TEST(GtkFileDialogTest, FilterPatternsMatchEitherCase) {
  using gtkui::GtkFileChooserWindow;
  // Each letter becomes a bracket pair of both cases, so pdf becomes [pP][dD][fF].
  // Semicolon-separated patterns come back as separate entries, characters other than letters are
  // kept, and an empty filter gives no patterns.
  EXPECT_EQ(GtkFileChooserWindow::CaseFreePatterns(L"*.pdf"), (std::vector<std::string>{"*.[pP][dD][fF]"}));
  EXPECT_EQ(GtkFileChooserWindow::CaseFreePatterns(L"*.txt; *.log"),
            (std::vector<std::string>{"*.[tT][xX][tT]", "*.[lL][oO][gG]"}));
  EXPECT_EQ(GtkFileChooserWindow::CaseFreePatterns(L"*.*"), (std::vector<std::string>{"*.*"}));
  EXPECT_TRUE(GtkFileChooserWindow::CaseFreePatterns(L"").empty());
}
