#pragma once
// Reads the RTF subset our documents use into a RichText: paragraphs (\par), line breaks (\line), tabs,
// bold, italic, underline, font size (\fsN), Unicode escapes (\uN with \ucN fallback skipping), 8-bit
// escapes (\'hh, read as Windows-1252), escaped \\ \{ \}, and groups. Destinations that hold no body
// text (font and colour tables, style sheets, document information, \* groups) are skipped. Unknown
// control words are ignored. Never fails: malformed input yields whatever text could be read.
#include <string_view>

#include "platform/ui/RichText.h"

RichText ReadRtf(std::string_view rtf);
