// The conversions between the framework's texts and what GTK widgets hold.
#include "platform/ui/gtk/WidgetText.h"

#include <gtest/gtest.h>

using namespace gtkui;

TEST(WidgetTextTest, MnemonicsBecomeUnderscores) {
  EXPECT_EQ(MnemonicLabel(L"&Save"), "_Save");
  EXPECT_EQ(MnemonicLabel(L"Fish && Chips"), "Fish & Chips");
  EXPECT_EQ(MnemonicLabel(L"snake_case"), "snake__case");
  EXPECT_EQ(MnemonicLabel(L"同意する(&A)"), "同意する(_A)");
  EXPECT_EQ(MnemonicLabel(L"trailing&"), "trailing");
}

TEST(WidgetTextTest, LineEndsRoundTripBetweenEditAndView) {
  EXPECT_EQ(EditTextToView(L"one\r\ntwo\r\n"), "one\ntwo\n");
  EXPECT_EQ(ViewTextToEdit("one\ntwo\n"), L"one\r\ntwo\r\n");
  EXPECT_EQ(ViewTextToEdit(EditTextToView(L"a\r\nb")), L"a\r\nb");
  // A lone LF or CR is kept as it is, and UTF-8 is decoded.
  EXPECT_EQ(EditTextToView(L"a\nb\rc"), "a\nb\rc");
  EXPECT_EQ(ViewTextToEdit("日本\n語"), L"日本\r\n語");
}

TEST(WidgetTextTest, EditIndexesMapToViewOffsets) {
  const std::wstring text = L"ab\r\ncd\r\n\r\nef";
  EXPECT_EQ(EditIndexToViewOffset(text, 0), 0);
  EXPECT_EQ(EditIndexToViewOffset(text, 2), 2);   // before the CR
  EXPECT_EQ(EditIndexToViewOffset(text, 4), 3);   // "c": the CR LF counted once
  EXPECT_EQ(EditIndexToViewOffset(text, 10), 7);  // "e", after two line breaks
  EXPECT_EQ(EditIndexToViewOffset(text, 99), 9);  // past the end: the end
  EXPECT_EQ(EditIndexToViewOffset(text, -5), 0);
}
