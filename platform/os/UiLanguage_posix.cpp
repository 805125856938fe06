/*
 * Finds the message locale in the environment and maps its language part to the Japanese or US
 * English identifier.
 */
#include "platform/os/UiLanguage.h"

#include <cstdlib>
#include <string_view>

uint16_t GetUserDefaultUILanguage() {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  // With no variable set the language is empty and gives English; "ja_JP.UTF-8" yields "ja", and a
  // bare "ja" is kept whole.
  std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  return language == "ja" ? kLanguageJapanese : kLanguageEnglishUs;
}
