#include "server/FileFactsCache.h"

#include <sys/stat.h>

#include "server/DataFolder.h"
#include "server/FileListReply.h"

namespace koru::server {

FileFacts FileFactsCache::Of(const std::filesystem::path& source) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) throw DataError("cannot read " + source.string());
  const std::int64_t modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  {
    std::lock_guard lock(m_lock);
    auto it = m_entries.find(source.string());
    if (it != m_entries.end() && it->second.size == static_cast<std::uint64_t>(info.st_size) &&
        it->second.modifiedNs == modifiedNs && it->second.inode == info.st_ino)
      return it->second.facts;
  }
  // Hashed outside the lock: two requests may both hash a changed file, which is harmless.
  const std::string content = ReadWholeFile(source);
  Entry entry{static_cast<std::uint64_t>(info.st_size), modifiedNs, static_cast<std::uint64_t>(info.st_ino),
              FileFacts{content.size(), Md5Of(content)}};
  // A file rewritten between the stat and the read keeps the stat it had; the next request sees the
  // new stat and reads it again.
  if (content.size() != entry.size) entry.modifiedNs = -1;
  std::lock_guard lock(m_lock);
  m_entries[source.string()] = entry;
  return entry.facts;
}

}  // namespace koru::server
