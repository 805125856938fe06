#pragma once
// Base64 (RFC 4648, standard alphabet, padded) for binary data carried on a text line.
#include <optional>
#include <string>
#include <string_view>

// One line, no line breaks.
std::string EncodeBase64(std::string_view bytes);
// Only the canonical padded form: a length that is a multiple of four, alphabet characters only, and
// at most two '=' at the very end. Anything else (blanks and line breaks included) gives nothing.
std::optional<std::string> DecodeBase64(std::string_view text);
