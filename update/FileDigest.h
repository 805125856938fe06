#pragma once
// MD5 (RFC 1321) of a file on the card: the fingerprint that decides whether a file must be fetched
// again and that the catalogue records for what was written.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The 16 digest bytes in RFC 1321's output order, as held in FileEntry::digest.
using Md5Digest = std::array<std::uint8_t, 16>;

// Digest of the whole content of the file at a card path (UTF-8, backslashes or slashes between
// folders, relative to the working directory unless absolute). Empty when the file cannot be vouched
// for: it is missing, it is a folder, or it cannot be opened or read to the end. Memory use does not
// depend on the file's size. Nothing is reported; the caller treats empty as "fetch it again".
//
// The file is read without any lock. Windows refuses the open while another program holds the file
// open for writing; POSIX has no such sharing rule, so here a concurrent writer is not detected and the
// digest covers whatever bytes the reads returned.
std::optional<Md5Digest> FileDigest(std::string_view cardPath);
// The same for a file named by a file-system path.
std::optional<Md5Digest> FileDigestAt(const std::filesystem::path& path);

// The digest as 32 lower-case hexadecimal digits, byte 0 first.
std::string DigestHex(const Md5Digest& digest);
