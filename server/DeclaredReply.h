#pragma once
// A reply that a test declares in place of an endpoint's own answer, the way curl's test server reads
// its replies from the test case: given bytes and status, an error page, a connection dropped part way,
// or a stall before or while sending.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace koru::server {

struct DeclaredReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/octet-stream";
  // Extra response headers, sent as given (for example a Set-Cookie of the test's own).
  std::vector<std::pair<std::string, std::string>> headers;

  // Content-Length still announces the whole body, but the connection is closed after this many body
  // bytes have gone out: the client sees a transfer that breaks off.
  std::optional<std::size_t> dropAfter;
  // Nothing at all (not even the status line) is sent for this long.
  std::chrono::milliseconds delayBeforeHeaders{0};
  // After stallAt body bytes have gone out, nothing more is sent for stallFor; then the rest follows.
  std::optional<std::size_t> stallAt;
  std::chrono::milliseconds stallFor{0};

  // The body as given, with the status.
  static DeclaredReply Bytes(std::string body, int status = 200);
  // An HTML error page with the status, as a web server or a proxy would send it.
  static DeclaredReply ErrorPage(int status, std::string page);
  // The whole length announced, only the first sentBytes bytes sent, then the connection closed.
  static DeclaredReply DroppedAfter(std::string body, std::size_t sentBytes);
  // Silence for delay before the status line; then the body as given.
  static DeclaredReply StalledBefore(std::string body, std::chrono::milliseconds delay);
  // The first sentBytes bytes, silence for delay, then the rest.
  static DeclaredReply StalledAfter(std::string body, std::size_t sentBytes,
                                    std::chrono::milliseconds delay);
};

// Which requests a declared reply answers.
struct ReplyRule {
  std::string path;                     // exact request path, for example "/script/get.php"
  std::optional<std::string> whenBody;  // only requests whose raw body is exactly this
  int times = -1;                       // how many requests it answers; -1 for every one, 0 for none
};

}  // namespace koru::server
