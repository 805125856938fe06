/*
 * Keeps sessions in a map keyed by a random id, with a deque that records the ids in the order
 * they were opened. Open adds a session and drops the oldest ones beyond the cap. Find returns a
 * copy, and SetLogFolder changes the stored session in place. Every member function takes the one
 * mutex.
 */
#include "server/SessionTable.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace koru::server {

namespace {

std::string RandomId() {
  unsigned char bytes[16];
  // RAND_bytes returns 1 on success; anything else stops the session from being opened.
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a session id");
  static const char kDigits[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    // The high nibble is written first, so the byte 0x3F becomes "3f", and 16 bytes give 32
    // digits.
    id += kDigits[b >> 4];
    id += kDigits[b & 0xF];
  }
  return id;
}

}  // namespace

std::string SessionTable::Open(Session session) {
  std::string id = RandomId();
  std::lock_guard lock(m_mutex);
  m_sessions[id] = std::move(session);
  m_order.push_back(id);
  // Once 4097 sessions are open, the first one opened is forgotten. Its id then fails Find, and
  // Handle answers such requests with 403.
  while (m_order.size() > kMaxSessions) {
    m_sessions.erase(m_order.front());
    m_order.pop_front();
  }
  return id;
}

std::optional<Session> SessionTable::Find(const std::string& id) const {
  std::lock_guard lock(m_mutex);
  auto it = m_sessions.find(id);
  if (it == m_sessions.end()) return std::nullopt;
  // A copy, so a later SetLogFolder does not change a Session the caller already holds.
  return it->second;
}

bool SessionTable::SetLogFolder(const std::string& id, const std::string& folder) {
  std::lock_guard lock(m_mutex);
  auto it = m_sessions.find(id);
  if (it == m_sessions.end()) return false;
  it->second.logFolder = folder;
  return true;
}

}  // namespace koru::server
