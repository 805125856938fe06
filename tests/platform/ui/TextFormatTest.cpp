/*
 * Checks FormatText's printf-style directives. Missing arguments, a lone or unknown percent, and a
 * string given for %d all leave text rather than reading past the arguments.
 */
#include <gtest/gtest.h>

#include "platform/ui/TextFormat.h"

TEST(TextFormat, CatalogueStyleDirectives) {
  EXPECT_EQ(FormatText(L"%s software update ( v %s )", L"KORU-7", L"3.1.0"), L"KORU-7 software update ( v 3.1.0 )");
  EXPECT_EQ(FormatText(L"%d/%d %s", 3, 10, std::wstring(L"Files")), L"3/10 Files");
  // %% yields a literal percent sign placed between two %lu values.
  EXPECT_EQ(FormatText(L"%s - %lu%% (%lu B)", L"x.bin", 200u, 2u), L"x.bin - 200% (2 B)");
  EXPECT_EQ(FormatText(L"Cannot create file (%d)", -5), L"Cannot create file (-5)");
  EXPECT_EQ(FormatText(L"%d.%d.%d.%d", 192, 168, 1, 10), L"192.168.1.10");
  EXPECT_EQ(FormatText(L"%x %X", 255, 255u), L"ff FF");
}

TEST(TextFormat, NeverReadsPastItsArguments) {
  EXPECT_EQ(FormatText(L"%s and %s", L"one"), L"one and ");
  EXPECT_EQ(FormatText(L"100%"), L"100%");
  EXPECT_EQ(FormatText(L"%q stays"), L"%q stays");
  // The string given for %d is inserted as plain text.
  EXPECT_EQ(FormatText(L"%d", L"text"), L"text");
}
