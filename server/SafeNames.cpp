/*
 * Checks single names and '/'-separated relative paths. IsSafeRelativePath splits the path at each
 * '/' and requires IsSafeName to accept every piece.
 */
#include "server/SafeNames.h"

namespace koru::server {

bool IsSafeName(std::string_view name) {
  if (name.empty() || name.size() > 255) return false;
  if (name == "." || name == "..") return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  for (unsigned char c : name) {
    // Bytes of 0x80 and above pass, so names in UTF-8 are accepted.
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.size() > 1023) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('/', start);
    // "a//b", a leading '/' and a trailing '/' each produce an empty piece, which IsSafeName
    // rejects.
    const std::string_view name =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!IsSafeName(name)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace koru::server
