/*
 * Converts a wire record to memory order and reads the path and base name of a record.
 */
#include "update/FileEntry.h"

#include <algorithm>
#include <cstring>

std::optional<FileEntry> DecodeFileEntry(const std::uint8_t* wire) {
  const std::uint8_t* pathEnd = wire + kFileEntryPathSize;
  // Refused before copying, so EntryPath never has to rely on a NUL that is absent.
  if (std::find(wire, pathEnd, 0) == pathEnd) return std::nullopt;

  FileEntry entry;
  std::memcpy(entry.path.data(), wire, kFileEntryPathSize);
  // The memory offsets double as wire offsets, as the layout asserts in the header require.
  const std::uint8_t* size = wire + offsetof(FileEntry, size);
  // Big-endian assembly: the wire bytes 00 00 01 02 give a size of 258.
  entry.size = (std::uint32_t{size[0]} << 24) | (std::uint32_t{size[1]} << 16) |
               (std::uint32_t{size[2]} << 8) | std::uint32_t{size[3]};
  std::memcpy(entry.stamp.data(), wire + offsetof(FileEntry, stamp), entry.stamp.size());
  entry.catalogueCheck = wire[offsetof(FileEntry, catalogueCheck)];
  std::memcpy(entry.digest.data(), wire + offsetof(FileEntry, digest), entry.digest.size());
  return entry;
}

std::string_view EntryPath(const FileEntry& entry) {
  const char* begin = entry.path.data();
  // With no NUL in the array, the whole 248 bytes are taken as the path.
  return std::string_view(begin, std::find(begin, begin + entry.path.size(), '\0') - begin);
}

std::string_view EntryBaseName(const FileEntry& entry) {
  const std::string_view path = EntryPath(entry);
  // Only backslashes separate parts here, so "a/b.txt" is its own base name.
  const std::size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
