#pragma once
// The sessions that tie get.php, register.php and the log requests to a preceding update.php. A session
// is opened by update.php for a known user with the right password and named by a random id that
// travels in the KORU_SESSION cookie. Thread-safe.
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/DataFolder.h"

namespace koru::server {

inline constexpr const char* kSessionCookie = "KORU_SESSION";

struct Session {
  std::string serial;
  char verdict = 0;  // the first byte of the update.php reply that opened it
  // The file list of an 'L' verdict, as listed: get.php indexes into it.
  std::shared_ptr<const std::vector<SoftwareFile>> files;
  // The folder of the last logsetdir.php ("" before the first).
  std::string logFolder;
};

class SessionTable {
 public:
  // Returns the new session's id: 32 hexadecimal digits from OpenSSL's random generator.
  std::string Open(Session session);
  std::optional<Session> Find(const std::string& id) const;
  bool SetLogFolder(const std::string& id, const std::string& folder);

 private:
  // Oldest sessions are dropped beyond this many; a run uses its session for minutes at most.
  static constexpr std::size_t kMaxSessions = 4096;

  mutable std::mutex m_mutex;
  std::map<std::string, Session> m_sessions;
  std::deque<std::string> m_order;
};

}  // namespace koru::server
