/*
 * Checks wide/UTF-8 conversion: text beyond U+FFFF round-trips as a single wide character, and
 * malformed UTF-8 turns into U+FFFD instead of failing.
 */
#include "platform/os/TextConvert.h"

#include <gtest/gtest.h>

TEST(TextConvert, RoundTripsJapaneseAndAstralText) {
  const std::wstring text = L"\u30A2\u30C3\u30D7 abc \U0001F600";
  EXPECT_EQ(WideToUtf8(text), "\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97 abc \xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
}

TEST(TextConvert, InvalidUtf8BecomesReplacementCharacters) {
  struct Case { std::string bytes; std::wstring wide; };
  // A truncated sequence yields one replacement for all its bytes, while an overlong form or an
  // encoded surrogate yields one replacement per byte.
  const Case cases[] = {
      {"a\xFF" "b", L"a\uFFFD" L"b"},
      {"\xE3\x82", L"\uFFFD"},              // truncated sequence at the end
      {"\xE3\x82" "A", L"\uFFFD" L"A"},     // truncated sequence inside
      {"\xC0\xAF", L"\uFFFD\uFFFD"},        // overlong form
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.bytes;
}
