#pragma once
// The saved login, "pass.ini" in the working directory (the card's root), so that the user need not
// type the serial number and the password at every start.
//
// The file is two lines of UTF-8 without a byte-order mark, each ended by CR CR LF as cards carry them:
//   serial=<serial number>
//   pass=<password in protected form (platform/os/DataProtection.h)>
// Keys are lower case at the very start of their line; blanks are never trimmed. The reader also takes
// LF and CR LF line ends, a last line without one, and a plain password from cards written before the
// password was protected.

#include <string>

inline constexpr char kSavedCredentialsFileName[] = "pass.ini";

// Fills `serial` and `password` from "pass.ini". A field is replaced only when its line has its key: the
// serial number from the first line (at most its first 9 bytes), the password from the second (at most
// 19 characters). A protected password that cannot be turned back (another user or machine, a lost
// key, an altered text) replaces the password with an empty one. Lines may be of any length; only the
// start of an overlong line is looked at, and a line is never split into two. Invalid UTF-8 gives
// U+FFFD characters. Returns false, with both fields untouched, when the file cannot be opened.
bool ReadSavedCredentials(std::wstring& serial, std::wstring& password);

// Replaces "pass.ini" with `serial` and `password`, the password in protected form. All or nothing:
// when the file cannot be written (a write-protected card) or the password cannot be protected, the
// old file stays as it was and the result is false. The serial line is kept within 99 bytes: a longer
// serial number is cut at a character boundary (the reader uses only its first 9 bytes). Never throws.
bool SaveCredentials(const std::wstring& serial, const std::wstring& password) noexcept;
