#pragma once
// The server's replies in an update: the verdict of "/script/update.php", the file list it carries,
// the client-update URL, and the file replies of "/script/get.php". All of them judge the reply body by
// its bytes alone; the HTTP status plays no part.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "update/FileEntry.h"

using ReplyBytes = std::span<const std::uint8_t>;

enum class UpdateReplyKind {
  ClientUpdate,         // 'C': a newer client must be installed first
  InvalidLogin,         // 'I': serial number and password do not match
  FileList,             // 'L': registered, credentials good, the file list follows
  RegistrationPending,  // 'P': the confirmation e-mail is not confirmed yet
  Unregistered,         // 'U': registration is required before any update
  Invalid,              // shorter than 2 bytes, or any other first byte
};

UpdateReplyKind ClassifyUpdateReply(ReplyBytes reply);

// The most URL bytes a CHttpClient takes (its URL buffer keeps one byte for the terminator).
inline constexpr std::size_t kMaxClientUrlBytes = 499;

// The download URL of a ClientUpdate reply: the reply from byte 15 ("http://...") to its end. Empty
// when the reply does not begin with "Client Update: http://" (so an https URL fails too), when the URL
// is longer than kMaxClientUrlBytes, or when it holds a NUL byte, which would end the URL early on its
// way to the client.
std::optional<std::string> ClientUpdateUrl(ReplyBytes reply);

enum class FileListStatus {
  Ok,
  ListTooShort,        // fewer than 30 bytes: not even one record
  ListLengthMismatch,  // length is not count * 284 + 4
  ListBadPath,         // a record's path has no NUL within its 248 bytes
  NoMemory,            // the decoded list could not be allocated
};

struct ParsedFileList {
  FileListStatus status = FileListStatus::ListTooShort;
  // The records in the server's order, in memory form; empty unless status is Ok. A record's position
  // is the index its file request sends.
  std::vector<FileEntry> entries;
};

// Checks and decodes the file list of an 'L' reply: byte 0 'L', byte 1 ignored, bytes 2-3 the record
// count big-endian, then the 284-byte wire records.
ParsedFileList ParseFileList(ReplyBytes reply);

enum class FileReplyCheck {
  FileOk,         // "BF" and at least one content byte: the content is reply.subspan(2)
  FileTooShort,   // 2 bytes or fewer (so an empty file cannot be delivered)
  FileBadMarker,  // longer, but not starting with "BF"
};

FileReplyCheck CheckFileReply(ReplyBytes reply);
