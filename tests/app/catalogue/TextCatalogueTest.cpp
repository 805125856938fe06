/*
 * Pins the text tables chosen by language id and the lookups on them. Only 0x0411 selects the
 * Japanese table, and the other ids tried here all get a different one. LookupText never returns
 * null: an unknown or negative id gives the empty string. Ids 1 to 73 exist in both tables except
 * 48, which is in neither, and 65, which only the Japanese table holds. The tests also fix exact
 * texts with CR LF, quotes and %d, and the process-wide GetText follows the locale the test runs
 * under.
 */
#include <gtest/gtest.h>

#include "app/TextCatalogue.h"
#include "platform/ui/TextFormat.h"

TEST(TextCatalogue, OnlyExactly0411SelectsJapanese) {
  const TextEntry* japanese = TextTableFor(0x0411);
  // The check on 0x0804 below shows that such an id gets the English table.
  for (LANGID other : {0x0409, 0x0804, 0x0011, 0x0412, 0x0000}) EXPECT_NE(TextTableFor(other), japanese) << other;
  EXPECT_STREQ(LookupText(TextTableFor(0x0804), 2), L"Exit");
  EXPECT_STREQ(LookupText(japanese, 2), L"終了");
}

TEST(TextCatalogue, TitlesInBothLanguages) {
  // The title takes two arguments, the name first and the version second.
  EXPECT_EQ(FormatText(LookupText(TextTableFor(0x0409), 1), L"KORU-7", L"3.1.0"), L"KORU-7 software update ( v 3.1.0 )");
  EXPECT_EQ(FormatText(LookupText(TextTableFor(0x0411), 1), L"KORU-7", L"3.1.0"),
            L"KORU-7  ｱｯﾌﾟﾃﾞｰﾄ ( v 3.1.0 )");
}

TEST(TextCatalogue, UnknownIdsGiveTheEmptyTextNeverNull) {
  for (const TextEntry* table : {TextTableFor(0x0409), TextTableFor(0x0411)}) {
    // 0 and 74 lie just outside the range, 48 is the gap inside it, and both negative ids also
    // give the empty text.
    for (int id : {0, 48, 74, -1, -1000}) {
      ASSERT_NE(LookupText(table, id), nullptr);
      EXPECT_STREQ(LookupText(table, id), L"") << id;
    }
  }
  // Id 65 exists only in the Japanese table, and there it holds English text.
  EXPECT_STREQ(LookupText(TextTableFor(0x0409), 65), L"");
  EXPECT_STREQ(LookupText(TextTableFor(0x0411), 65), L"Uploading log files...");
}

TEST(TextCatalogue, BothTablesHoldTheSameIdsButEnglish65) {
  for (int id = 1; id <= 73; ++id) {
    const bool english = *LookupText(TextTableFor(0x0409), id) != L'\0';
    const bool japanese = *LookupText(TextTableFor(0x0411), id) != L'\0';
    EXPECT_EQ(english, id != 48 && id != 65) << id;
    EXPECT_EQ(japanese, id != 48) << id;
  }
}

TEST(TextCatalogue, ExactTextsThatCarryLineBreaksAndQuotes) {
  const TextEntry* en = TextTableFor(0x0409);
  const TextEntry* ja = TextTableFor(0x0411);
  EXPECT_STREQ(LookupText(en, 40), L"Connecting to server.. \r\n");
  EXPECT_STREQ(LookupText(en, 52), L"Downloading client udate... \r\n");
  EXPECT_STREQ(LookupText(en, 60), L" OK\r\n\r\n");
  EXPECT_STREQ(LookupText(ja, 16), L"  〒");
  EXPECT_STREQ(LookupText(en, 69), L"An application update is needed. Please click on \"Update\" button first");
  EXPECT_STREQ(LookupText(ja, 69),
               L"新しいアプリケーションに変わっています\n\"アップデートチェック\"を行ってから\n\"登録内容変更\"へお進みください");
  EXPECT_STREQ(LookupText(en, 59), L" - %d bytes:");
  EXPECT_STREQ(LookupText(ja, 58), L"SDカードに書込みできません。 (%d)");
}

// The result depends on the environment the test runs in: the language is chosen once for the
// process from the locale.
TEST(TextCatalogue, TheProcessChoseEnglishUnderAnEnglishLocale) {
  // The test runs with LC_ALL=C.UTF-8.
  EXPECT_NE(GetCatalogueLanguage(), 0x0411);
  EXPECT_STREQ(GetText(3), L"Start update");
}
