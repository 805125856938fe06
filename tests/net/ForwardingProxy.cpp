#include "tests/net/ForwardingProxy.h"

#include <httplib.h>

#include <cctype>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace koru::test {

namespace {

std::string Lower(const std::string& text) {
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

}  // namespace

class ForwardingProxy::Impl {
 public:
  Impl() {
    m_server.set_keep_alive_timeout(1);
    m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Forward(req, res); });
    m_server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Forward(req, res); });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    if (m_port <= 0) throw std::runtime_error("proxy cannot bind");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
  }

  ~Impl() {
    while (!m_server.is_running()) std::this_thread::yield();
    m_server.stop();
    m_thread.join();
  }

  int m_port = 0;
  mutable std::mutex m_mutex;
  std::vector<std::string> m_targets;
  std::vector<std::string> m_authorizations;

 private:
  void Forward(const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(m_mutex);
      m_targets.push_back(req.target);
      m_authorizations.push_back(req.get_header_value("Proxy-Authorization"));
    }
    const std::string prefix = "http://";
    if (req.target.rfind(prefix, 0) != 0 || req.is_multipart_form_data()) {
      res.status = 501;
      res.set_content("this proxy forwards absolute http:// requests without multipart bodies\n",
                      "text/plain");
      return;
    }
    const std::size_t slash = req.target.find('/', prefix.size());
    const std::string authority = req.target.substr(prefix.size(), slash - prefix.size());
    const std::string path = slash == std::string::npos ? "/" : req.target.substr(slash);
    const std::size_t colon = authority.rfind(':');
    const std::string host = authority.substr(0, colon);
    const int port = colon == std::string::npos ? 80 : std::stoi(authority.substr(colon + 1));

    static const std::set<std::string> kHopByHop = {
        "connection",     "proxy-connection",  "proxy-authorization", "keep-alive", "content-length",
        "transfer-encoding", "remote_addr", "remote_port", "local_addr", "local_port"};
    httplib::Headers headers;
    for (const auto& [name, value] : req.headers)
      if (!kHopByHop.count(Lower(name))) headers.emplace(name, value);
    headers.emplace("Via", "1.1 koru-test-proxy");

    httplib::Client upstream(host, port);
    upstream.set_decompress(false);
    auto result = req.method == "POST"
                      ? upstream.Post(path, headers, req.body, req.get_header_value("Content-Type"))
                      : upstream.Get(path, headers);
    if (!result) {
      res.status = 502;
      res.set_content("upstream unreachable\n", "text/plain");
      return;
    }
    res.status = result->status;
    for (const auto& [name, value] : result->headers)
      if (!kHopByHop.count(Lower(name)) && Lower(name) != "content-type") res.set_header(name, value);
    res.set_content(result->body, result->get_header_value("Content-Type"));
  }

  httplib::Server m_server;
  std::thread m_thread;
};

ForwardingProxy::ForwardingProxy() : m_impl(std::make_unique<Impl>()) {}
ForwardingProxy::~ForwardingProxy() = default;

int ForwardingProxy::Port() const { return m_impl->m_port; }

std::vector<std::string> ForwardingProxy::Targets() const {
  std::lock_guard lock(m_impl->m_mutex);
  return m_impl->m_targets;
}

std::vector<std::string> ForwardingProxy::Authorizations() const {
  std::lock_guard lock(m_impl->m_mutex);
  return m_impl->m_authorizations;
}

}  // namespace koru::test
