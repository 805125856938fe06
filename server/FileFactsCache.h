#pragma once
// Length and MD5 of the software files, remembered between file-list requests.
//
// A list names every software file with its digest; hashing the whole tree at each login would make the
// server, not the client, the slowest part of every update of a large card. A file's facts are reused
// while its size, modification time and inode are those they were taken at; any change reads it again.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace koru::server {

struct FileFacts {
  std::uint64_t size = 0;
  std::array<std::uint8_t, 16> md5{};
};

class FileFactsCache {
 public:
  // Throws DataError when the file cannot be read.
  FileFacts Of(const std::filesystem::path& source);

 private:
  struct Entry {
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    FileFacts facts;
  };
  std::mutex m_lock;
  std::map<std::string, Entry> m_entries;
};

}  // namespace koru::server
