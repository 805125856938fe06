#pragma once
// A small HTTP forwarding proxy on a free loopback port, for tests that must show where a client's
// requests go. It takes absolute-form requests (GET and url-encoded POST), forwards them to the named
// host with a "Via: 1.1 koru-test-proxy" header, and hands the reply back. Multipart bodies are not
// forwarded.
#include <memory>
#include <string>
#include <vector>

namespace koru::test {

class ForwardingProxy {
 public:
  ForwardingProxy();  // listening when it returns
  ~ForwardingProxy();
  ForwardingProxy(const ForwardingProxy&) = delete;
  ForwardingProxy& operator=(const ForwardingProxy&) = delete;

  int Port() const;
  // The request targets received, in order ("http://127.0.0.1:5000/script/update.php").
  std::vector<std::string> Targets() const;
  // The Proxy-Authorization header of each request ("" when absent), in the same order.
  std::vector<std::string> Authorizations() const;

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace koru::test
