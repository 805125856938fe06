/*
 * Offers lookups on one recorded request. Headers are matched without regard to case, a cookie is
 * found by splitting the Cookie header at ';', and a multipart part is matched by its exact name.
 * Each lookup returns the first match, or an empty or null result when nothing matches.
 */
#include "server/RecordedRequest.h"

#include <algorithm>
#include <cctype>

namespace koru::server {

namespace {

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  // The size check comes first, so std::equal never reads past the end of b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Only blanks are stripped, not tabs. Text made only of blanks gives an empty string.
std::string Trim(const std::string& text) {
  auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

}  // namespace

std::string RecordedRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers)
    if (EqualsIgnoringCase(key, name)) return value;
  return {};
}

bool RecordedRequest::HasHeader(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return EqualsIgnoringCase(header.first, name); });
}

std::string RecordedRequest::CookieValue(const std::string& cookieName) const {
  const std::string cookies = Header("Cookie");
  std::size_t start = 0;
  // The `<=` makes sure the piece after the last ';' is examined. For "a=1; b=2" and name "b", the
  // first piece is "a=1", and the second, " b=2", trims to "b=2" and yields "2". An empty header
  // gives one empty piece and then stops.
  while (start <= cookies.size()) {
    std::size_t end = cookies.find(';', start);
    if (end == std::string::npos) end = cookies.size();
    const std::string pair = Trim(cookies.substr(start, end - start));
    const std::size_t equals = pair.find('=');
    // Cookie names are compared with case. The value is everything after the first '=', so the
    // value itself may contain '='.
    if (equals != std::string::npos && pair.substr(0, equals) == cookieName)
      return pair.substr(equals + 1);
    start = end + 1;
  }
  return {};
}

// The returned pointer points into parts. It stays valid only while this request object lives and
// parts is not changed.
const RecordedPart* RecordedRequest::Part(const std::string& name) const {
  for (const auto& part : parts)
    if (part.name == name) return &part;
  return nullptr;
}

}  // namespace koru::server
