#pragma once
// The two privacy-policy documents shown by the agreement dialog. Each is a list of pieces that,
// joined in order, form one complete RTF document in 7-bit ASCII (Japanese text as \uN escapes); no
// piece is longer than kMaxPolicyPieceBytes, pieces may be empty, and a null pointer ends the list.
// The lists are generated from res/policy/ while the program is built.
#include <cstddef>

inline constexpr std::size_t kMaxPolicyPieceBytes = 341;

extern const char* const kPrivacyPolicyEnglish[];
extern const char* const kPrivacyPolicyJapanese[];
