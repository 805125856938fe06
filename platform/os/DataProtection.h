#pragma once
// Per-user protection of small secrets (the saved password), the stand-in for the system's data
// protection bound to the current user. A protected text can be turned back only by the same user on
// the same machine; on another machine, for another user, or once the user's key is gone it stays
// unreadable.
//
// Protected text: "kp1:" followed by base64 of nonce (12 bytes) || ciphertext || tag (16 bytes), made
// with AES-256-GCM under the user's key, with "kp1:" as associated data. One line of ASCII.
//
// On POSIX the user's key is 32 random bytes in $XDG_CONFIG_HOME/koru-7/protection.key (or
// ~/.config/koru-7/protection.key when XDG_CONFIG_HOME is unset, empty or relative), mode 0600, in a
// folder made with mode 0700. The first ProtectText makes it; concurrent first uses in several
// processes agree on one key.
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kProtectedTextPrefix = "kp1:";

// The protected form of `plainUtf8`; nothing when the user's key can be neither read nor made.
std::optional<std::string> ProtectText(const std::string& plainUtf8);

// The plain text back; nothing when `text` is not a protected text, is malformed or altered, or was
// made with another key, and when the user has no key. Never makes a key.
std::optional<std::string> UnprotectText(std::string_view text);

// Whether `text` has the form of a protected text (its prefix), which tells it from a plain value;
// whether it can be unprotected is up to UnprotectText.
bool IsProtectedText(std::string_view text);
