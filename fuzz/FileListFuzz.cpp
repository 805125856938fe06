// The file list of an 'L' reply: ParseFileList and DecodeFileEntry over any bytes.
//
// Beyond "no crash": the status agrees with the framing rules; an accepted list has one record per
// announced entry; each record re-encoded by the server's encoder gives the wire bytes again, except
// the bytes after the path's NUL (which the encoder zero-fills and which carry no meaning), while the
// memory form keeps even those as they came; paths and base names stay within the record.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "server/FileListReply.h"
#include "update/UpdateReply.h"

namespace {

using koru::fuzz::Printable;

constexpr std::size_t kHeader = 4;

bool HasNulInPath(const std::uint8_t* wire) {
  return std::find(wire, wire + kFileEntryPathSize, 0) != wire + kFileEntryPathSize;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

void CheckRecord(const std::uint8_t* wire, const FileEntry& entry, std::size_t index) {
  const std::string where = "record " + std::to_string(index);
  const std::string_view path = EntryPath(entry);
  FUZZ_CHECK(path.size() < kFileEntryPathSize, where + ": path without its NUL");
  FUZZ_CHECK(path.find('\0') == std::string_view::npos, where);
  FUZZ_CHECK(std::memcmp(entry.path.data(), wire, kFileEntryPathSize) == 0,
             where + ": the path bytes, after the NUL too, are kept as they came");
  FUZZ_CHECK(entry.size == BigEndian32(wire + 248), where + ": size");

  const std::string_view base = EntryBaseName(entry);
  FUZZ_CHECK(base.size() <= path.size() && path.substr(path.size() - base.size()) == base,
             where + ": base name is the end of the path");
  FUZZ_CHECK(base.find('\\') == std::string_view::npos, where + ": base name holds a backslash");
  FUZZ_CHECK(base.size() == path.size() || path[path.size() - base.size() - 1] == '\\',
             where + ": base name starts after a backslash");

  koru::server::FileListRecord record;
  record.path = std::string(path);
  record.size = entry.size;
  record.stamp.assign(reinterpret_cast<const char*>(entry.stamp.data()), entry.stamp.size());
  record.catalogueCheck = entry.catalogueCheck;
  std::copy(entry.digest.begin(), entry.digest.end(), record.md5.begin());
  const std::string again = koru::server::EncodeFileRecord(record);
  FUZZ_CHECK(again.size() == kFileEntrySize, where);
  FUZZ_CHECK(std::memcmp(again.data(), wire, path.size() + 1) == 0, where + ": path " + Printable(path));
  FUZZ_CHECK(std::all_of(again.begin() + static_cast<std::ptrdiff_t>(path.size()), again.begin() + 248,
                         [](char c) { return c == '\0'; }),
             where + ": the encoder pads the path with NULs");
  FUZZ_CHECK(std::memcmp(again.data() + 248, wire + 248, kFileEntrySize - 248) == 0,
             where + ": size, stamp, catalogue check and digest re-encode to the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ReplyBytes reply(data, size);
  const ParsedFileList list = ParseFileList(reply);
  const std::size_t count = size >= kHeader ? (std::size_t{data[2]} << 8 | data[3]) : 0;
  const bool framed = size >= 30 && size == count * kFileEntrySize + kHeader;

  switch (list.status) {
    case FileListStatus::ListTooShort:
      FUZZ_CHECK(size < 30, "a list of 30 bytes or more is not too short");
      break;
    case FileListStatus::ListLengthMismatch:
      FUZZ_CHECK(size >= 30 && !framed, "length " + std::to_string(size) + " with count " + std::to_string(count));
      break;
    case FileListStatus::ListBadPath: {
      FUZZ_CHECK(framed, "a bad path is reported only for a framed list");
      bool anyBad = false;
      for (std::size_t i = 0; i < count; ++i) anyBad = anyBad || !HasNulInPath(data + kHeader + i * kFileEntrySize);
      FUZZ_CHECK(anyBad, "every record has its NUL, yet the list was refused");
      break;
    }
    case FileListStatus::NoMemory:
      FUZZ_CHECK(false, "at most 65535 records cannot exhaust memory");
      break;
    case FileListStatus::Ok: {
      FUZZ_CHECK(framed, "accepted with length " + std::to_string(size) + " and count " + std::to_string(count));
      FUZZ_CHECK(list.entries.size() == count, "one entry per announced record");
      for (std::size_t i = 0; i < count; ++i) CheckRecord(data + kHeader + i * kFileEntrySize, list.entries[i], i);
      // The whole list through the server's encoder: the same length and header.
      std::vector<koru::server::FileListRecord> records(count);
      const std::string wire = koru::server::EncodeFileList(records);
      FUZZ_CHECK(wire.size() == size && wire[0] == 'L' && std::memcmp(wire.data() + 2, data + 2, 2) == 0,
                 "the encoder frames the same count in the same length");
      break;
    }
  }
  if (list.status != FileListStatus::Ok) FUZZ_CHECK(list.entries.empty(), "a refused list has no entries");

  // One record on its own, as ver.dat and the wire give it.
  if (size >= kFileEntrySize) {
    const std::optional<FileEntry> entry = DecodeFileEntry(data);
    FUZZ_CHECK(entry.has_value() == HasNulInPath(data), "a record is taken exactly when its path has a NUL");
    if (entry) CheckRecord(data, *entry, 0);
  }
  return 0;
}
