#pragma once
// What the reference server received: one entry per request, in arrival order, for tests to read.
#include <string>
#include <utility>
#include <vector>

namespace koru::server {

// One part of a multipart/form-data body, as it stood on the wire.
struct RecordedPart {
  std::string name;         // the part's name in its Content-Disposition
  std::string fileName;     // the filename of a file part; empty for a text part
  std::string contentType;  // the part's own Content-Type, if it had one
  std::string content;
};

struct RecordedRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // the request path without query, for example "/script/update.php"
  std::string target;  // the request target as sent (a proxy sees absolute URLs here)
  std::vector<std::pair<std::string, std::string>> headers;
  // The raw body of any request that is not multipart (a url-encoded form arrives here unchanged).
  std::string body;
  // The parts of a multipart body, in the order in which they were sent.
  std::vector<RecordedPart> parts;

  int status = 0;         // the status the server answered with
  bool declared = false;  // answered by a declared reply rather than by the endpoint
  std::string reason;     // for a refused request, the reason given in the reply body

  // First value of a header, matched without regard to case; empty when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
  // Value of one cookie from the Cookie header; empty when absent.
  std::string CookieValue(const std::string& cookieName) const;
  // The part with this name, or null.
  const RecordedPart* Part(const std::string& name) const;
};

}  // namespace koru::server
