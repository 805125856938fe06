/*
 * Checks that the UI language comes from the first non-empty of LC_ALL, LC_MESSAGES and LANG.
 * Japanese is chosen only for a locale whose language part is exactly "ja"; anything else gives US
 * English, and so does having none of the three set.
 */
#include "platform/os/UiLanguage.h"

#include <gtest/gtest.h>

#include "tests/support/ScopedEnv.h"

using koru::test::ScopedEnv;

TEST(UiLanguage, FollowsTheFirstSetMessageLocale) {
  struct Case {
    const char* lcAll;  // nullptr: unset
    const char* lcMessages;
    const char* lang;
    uint16_t expected;
  };
  // "jam_JM" shows the match stops at the end of the language code, and "ja.eucJP" shows a codeset
  // may follow the code directly.
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", kLanguageJapanese},
      {nullptr, nullptr, "ja", kLanguageJapanese},
      {nullptr, nullptr, "ja.eucJP", kLanguageJapanese},
      {nullptr, nullptr, "en_US.UTF-8", kLanguageEnglishUs},
      {nullptr, nullptr, "de_DE.UTF-8", kLanguageEnglishUs},
      {nullptr, nullptr, nullptr, kLanguageEnglishUs},
      {nullptr, nullptr, "jam_JM", kLanguageEnglishUs},       // another language that starts with "ja"
      {"C.UTF-8", nullptr, "ja_JP.UTF-8", kLanguageEnglishUs},  // LC_ALL overrides LANG
      {"", nullptr, "ja_JP.UTF-8", kLanguageJapanese},          // an empty variable counts as unset
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", kLanguageJapanese},
      {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", kLanguageEnglishUs},
      {"ja_JP.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", kLanguageJapanese},
      {"", "", "ja_JP.UTF-8", kLanguageJapanese},
  };
  for (const auto& c : cases) {
    // All three variables are set or unset on every iteration, so no case inherits a value left by
    // the one before.
    ScopedEnv all("LC_ALL", c.lcAll), messages("LC_MESSAGES", c.lcMessages), lang("LANG", c.lang);
    EXPECT_EQ(GetUserDefaultUILanguage(), c.expected)
        << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)") << " LC_MESSAGES="
        << (c.lcMessages ? c.lcMessages : "(unset)") << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
}
