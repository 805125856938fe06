#pragma once
// One file of the tool's software as the server lists it and as "ver.dat" records it. The same 284
// bytes serve all three forms (wire, memory, catalogue file); only the byte order of `size` differs
// between the wire (big-endian) and memory/ver.dat (host order).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "update/FileDigest.h"

inline constexpr std::size_t kFileEntrySize = 284;
inline constexpr std::size_t kFileEntryPathSize = 248;

struct FileEntry {
  // UTF-8 path relative to the card's root, backslashes between folders, ended by a NUL within the
  // 248 bytes; bytes after the NUL carry no meaning but are kept as they came.
  std::array<char, kFileEntryPathSize> path;
  std::uint32_t size;
  // Opaque to the client: only ever compared byte for byte with a catalogue record's stamp.
  std::array<std::uint8_t, 15> stamp;
  // 0: the card's copy is judged by `digest`; otherwise by the matching catalogue record.
  std::uint8_t catalogueCheck;
  Md5Digest digest;
};

// ver.dat and the wire are read and written as raw records, so the layout is fixed to the byte.
static_assert(std::is_standard_layout_v<FileEntry> && std::is_trivially_copyable_v<FileEntry>);
static_assert(sizeof(FileEntry) == kFileEntrySize);
static_assert(offsetof(FileEntry, path) == 0);
static_assert(offsetof(FileEntry, size) == 248);
static_assert(offsetof(FileEntry, stamp) == 252);
static_assert(offsetof(FileEntry, catalogueCheck) == 267);
static_assert(offsetof(FileEntry, digest) == 268);

// The in-memory record for 284 wire bytes. Empty when the path has no NUL within its 248 bytes: such
// a record names no file, and accepting it would either read past the path or change which file is
// written.
std::optional<FileEntry> DecodeFileEntry(const std::uint8_t* wire);

// The path up to its NUL (at most 248 bytes, so a record read from a damaged ver.dat is still read
// within bounds).
std::string_view EntryPath(const FileEntry& entry);
// The part of the path after its last backslash; the whole path when it has none.
std::string_view EntryBaseName(const FileEntry& entry);
