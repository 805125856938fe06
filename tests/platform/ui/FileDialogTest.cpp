/*
 * Checks the file dialog wrapper. It covers parsing of the pipe-separated filter string, and a
 * save dialog that offers its initial name and returns both the chosen full path and the file
 * name. It also checks that declining the overwrite prompt sends the user back to choose again,
 * and that cancel leaves the path empty. The renderer answers each dialog in place of a user while
 * DoModal runs on a UiThread.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/TextConvert.h"
#include "tests/platform/ui/TestResources.h"
#include "tests/support/TempDir.h"

using ui::script::ScriptRenderer;

TEST(FileDialog, ParsesTheFilterList) {
  // Entries come as description|pattern pairs and the list ends with an empty entry, so this
  // string gives one filter.
  auto filters = CFileDialog::ParseFilter(L"PDF Document (*.pdf)|*.pdf||");
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].description, L"PDF Document (*.pdf)");
  EXPECT_EQ(filters[0].pattern, L"*.pdf");
  // "*.b;*.c" stays a single pattern of the second filter, so the count is 2; a null filter string
  // gives no filters.
  EXPECT_EQ(CFileDialog::ParseFilter(L"A|*.a|B|*.b;*.c||").size(), 2u);
  EXPECT_TRUE(CFileDialog::ParseFilter(nullptr).empty());
}

TEST(FileDialog, OffersTheInitialNameAndReturnsTheChosenPath) {
  ScriptRenderer script;
  koru::test::TempDir dir;
  CFileDialog dlg(FALSE, nullptr, L"manual_en.pdf", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  L"PDF Document (*.pdf)|*.pdf||");
  INT_PTR result = 0;
  UiThread ui([&] { result = dlg.DoModal(); });
  HWND h = script.WaitForFileDialog();
  ASSERT_TRUE(h);
  auto state = script.State(h);
  EXPECT_EQ(state->initialFileName, L"manual_en.pdf");
  ASSERT_EQ(state->filters.size(), 1u);
  const std::wstring path = Utf8ToWide((dir / "saved.pdf").string());
  ASSERT_TRUE(script.AnswerFileDialog(h, path));
  ui.Join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.GetPathName(), path);
  EXPECT_EQ(dlg.GetFileName(), L"saved.pdf");
}

TEST(FileDialog, AsksBeforeReplacingAnExistingFile) {
  ScriptRenderer script;
  koru::test::TempDir dir;
  dir.Write("old.pdf", "x");
  const std::wstring existing = Utf8ToWide((dir / "old.pdf").string());
  CFileDialog dlg(FALSE, nullptr, L"old.pdf", OFN_OVERWRITEPROMPT, nullptr);
  INT_PTR result = 0;
  UiThread ui([&] { result = dlg.DoModal(); });
  HWND h = script.WaitForFileDialog();
  ASSERT_TRUE(h);
  ASSERT_TRUE(script.AnswerFileDialog(h, existing));
  // Declining the replace prompt reopens the dialog, seen as round 1, and only Yes on the second
  // try completes it.
  auto prompt = script.AnswerMessageBox(IDNO);
  EXPECT_EQ(prompt.text, L"old.pdf already exists.\nDo you want to replace it?");
  EXPECT_EQ(prompt.Buttons(), MB_YESNO);
  // Declined: the dialog asks again.
  EXPECT_TRUE(script.WaitUntil(h, [](const WindowState& s) { return s.fileDialogRound == 1; }));
  ASSERT_TRUE(script.AnswerFileDialog(h, existing));
  script.AnswerMessageBox(IDYES);
  ui.Join();
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dlg.GetPathName(), existing);
}

TEST(FileDialog, CancelReturnsIdCancel) {
  ScriptRenderer script;
  CFileDialog dlg(FALSE, nullptr, L"a.pdf", OFN_OVERWRITEPROMPT, nullptr);
  INT_PTR result = 0;
  UiThread ui([&] { result = dlg.DoModal(); });
  HWND h = script.WaitForFileDialog();
  ASSERT_TRUE(h);
  ASSERT_TRUE(script.AnswerFileDialog(h, std::nullopt));
  ui.Join();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(dlg.GetPathName().empty());
}
