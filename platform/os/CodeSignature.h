#pragma once
// Code signatures of the program's executable. A replacement executable downloaded from the update
// server is started only when it carries a valid signature made with the maker's Ed25519 key; the
// matching public key is a setting of the build (KORU_SIGNING_PUBLIC_KEY).
//
// The signature is a trailer appended to the executable, which runs unchanged:
//
//   file      = payload || trailer
//   trailer   = signature (64 bytes) || payload length (8 bytes, little-endian) || "KORUSIG1" (8 bytes)
//   signature = Ed25519 (RFC 8032, pure) over
//               "KORU-7 code signature v1" (24 bytes) || payload length (8 bytes, little-endian)
//               || SHA-512 of the payload (64 bytes)
//
// A file verifies only when it ends in exactly one trailer: the length field equals the file's length
// less 80, the signature checks against the key, and the payload does not itself end in "KORUSIG1"
// (so a signed file wrapped in a second trailer is refused).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kCodeSignatureTrailerSize = 80;

// Checks `file` against the public key of the build. False for an unsigned, altered, truncated or
// extended file, for a signature by another key, and when the file cannot be read.
bool VerifyCodeSignature(const std::filesystem::path& file);
// The same check against `publicKeyHex`, a raw Ed25519 public key as 64 hexadecimal digits; false when
// the key is not of that form.
bool VerifyCodeSignature(const std::filesystem::path& file, std::string_view publicKeyHex);

// Signs `file` in place with the Ed25519 private key in the PEM file `privateKeyPem`: a trailer that
// the file already has is replaced, otherwise one is appended. False, with the file unchanged, when the
// key cannot be read or is not Ed25519, or the file cannot be read; false also when writing the
// trailer fails, in which case the file may have lost its old trailer but not its payload.
bool SignFile(const std::filesystem::path& file, const std::filesystem::path& privateKeyPem);

// The raw public key (64 hexadecimal digits, lower case) of the Ed25519 private key in `privateKeyPem`,
// the form the build setting takes; nothing when the key cannot be read or is not Ed25519.
std::optional<std::string> PublicKeyHexOfPrivateKey(const std::filesystem::path& privateKeyPem);
