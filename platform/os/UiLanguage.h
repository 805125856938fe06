#pragma once
// The user's interface language as a Windows language identifier, the value the text catalogue and the
// registration form compare against.
#include <cstdint>

inline constexpr uint16_t kLanguageJapanese = 0x0411;
inline constexpr uint16_t kLanguageEnglishUs = 0x0409;

// kLanguageJapanese when the user's interface language is Japanese, kLanguageEnglishUs for every other
// language. On POSIX the language is that of the message locale: the first non-empty one of LC_ALL,
// LC_MESSAGES and LANG (the order in which the C library resolves it), Japanese when its language part,
// the text before any '_', '.' or '@', is "ja".
uint16_t GetUserDefaultUILanguage();
