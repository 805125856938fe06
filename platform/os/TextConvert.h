#pragma once
// Conversions between the program's wide strings and UTF-8. wchar_t holds one Unicode code point here.
#include <string>
#include <string_view>

// Invalid code points (surrogates, values past U+10FFFF) become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
// Invalid or truncated UTF-8 sequences become U+FFFD, one per maximal invalid subpart.
std::wstring Utf8ToWide(std::string_view bytes);
