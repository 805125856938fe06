/*
 * Judges the server's reply bodies by their leading bytes and their lengths. ClassifyUpdateReply
 * looks only at the first byte, and ClientUpdateUrl cuts the URL out of a 'C' reply. ParseFileList
 * checks the header's record count against the whole length before it decodes each fixed-size
 * record with DecodeFileEntry. CheckFileReply tests the "BF" marker of a get.php reply.
 */
#include "update/UpdateReply.h"

#include <algorithm>
#include <new>
#include <string_view>

namespace {

constexpr std::string_view kClientUpdatePrefix = "Client Update: http://";
constexpr std::size_t kClientUrlOffset = 15;  // where "http://" begins in the prefix
constexpr std::size_t kListHeaderSize = 4;
constexpr std::size_t kMinListSize = 30;

// Compares as unsigned bytes, so prefix characters above 127 still match the same reply bytes.
bool StartsWith(ReplyBytes reply, std::string_view prefix) {
  return reply.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), reply.begin(),
                    [](char want, std::uint8_t got) { return static_cast<std::uint8_t>(want) == got; });
}

}  // namespace

UpdateReplyKind ClassifyUpdateReply(ReplyBytes reply) {
  if (reply.size() < 2) return UpdateReplyKind::Invalid;
  switch (reply[0]) {
    case 'C': return UpdateReplyKind::ClientUpdate;
    case 'I': return UpdateReplyKind::InvalidLogin;
    case 'L': return UpdateReplyKind::FileList;
    case 'P': return UpdateReplyKind::RegistrationPending;
    case 'U': return UpdateReplyKind::Unregistered;
    default: return UpdateReplyKind::Invalid;
  }
}

std::optional<std::string> ClientUpdateUrl(ReplyBytes reply) {
  if (!StartsWith(reply, kClientUpdatePrefix)) return std::nullopt;
  const ReplyBytes url = reply.subspan(kClientUrlOffset);
  if (url.size() > kMaxClientUrlBytes) return std::nullopt;
  if (std::find(url.begin(), url.end(), 0) != url.end()) return std::nullopt;
  return std::string(url.begin(), url.end());
}

ParsedFileList ParseFileList(ReplyBytes reply) {
  ParsedFileList list;
  if (reply.size() < kMinListSize) {
    list.status = FileListStatus::ListTooShort;
    return list;
  }
  // A big-endian count: bytes 0x01 0x02 give 258 records, so the reply must be exactly 258 * 284 +
  // 4 = 73276 bytes long.
  const std::size_t count = (std::size_t{reply[2]} << 8) | reply[3];
  if (reply.size() != count * kFileEntrySize + kListHeaderSize) {
    list.status = FileListStatus::ListLengthMismatch;
    return list;
  }
  // Reserving up front means push_back never reallocates in the loop, and an allocation failure
  // becomes NoMemory instead of an exception.
  try {
    list.entries.reserve(count);
  } catch (const std::bad_alloc&) {
    list.status = FileListStatus::NoMemory;
    return list;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::optional<FileEntry> entry = DecodeFileEntry(reply.data() + kListHeaderSize + i * kFileEntrySize);
    // A single bad record discards every entry decoded so far, so the caller never gets a partial
    // list.
    if (!entry) {
      list.entries.clear();
      list.status = FileListStatus::ListBadPath;
      return list;
    }
    list.entries.push_back(*entry);
  }
  list.status = FileListStatus::Ok;
  return list;
}

FileReplyCheck CheckFileReply(ReplyBytes reply) {
  if (reply.size() <= 2) return FileReplyCheck::FileTooShort;
  if (reply[0] != 'B' || reply[1] != 'F') return FileReplyCheck::FileBadMarker;
  return FileReplyCheck::FileOk;
}
