#include <gtest/gtest.h>

#include "app/TextCatalogue.h"

// Runs with LANG=ja_JP.UTF-8 and nothing else set: the language was chosen before main.
TEST(JapaneseCatalogue, ChosenFromTheLocaleAtStart) {
  EXPECT_EQ(GetCatalogueLanguage(), 0x0411);
  EXPECT_STREQ(GetText(3), L"アップデートチェック");
  EXPECT_STREQ(GetText(65), L"Uploading log files...");
}
