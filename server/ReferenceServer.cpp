/*
 * Runs the HTTP side of the reference server. ReferenceServer forwards each call to Impl, which
 * owns the httplib server, the data folder and the UpdateService, and keeps the declared replies
 * and the recorded requests under one mutex. Start binds the socket and runs httplib's listening
 * loop on a thread of its own. Every route goes to Serve, which reads the body into a
 * RecordedRequest, answers from the oldest matching declared reply or else from UpdateService, and
 * records the request before it fills in the response. Stop sets a flag that cuts short the pauses
 * of declared replies, then stops httplib and joins the thread.
 */
#include "server/ReferenceServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "server/UpdateService.h"

namespace koru::server {

namespace {

// Uploaded logs are the largest bodies; anything past this is refused before it is read.
constexpr std::size_t kMaxPayload = 64u * 1024 * 1024;
// An idle kept-alive connection holds a server thread this long; Stop waits for it at most as long.
constexpr time_t kKeepAliveSeconds = 1;
// Clients keep their connections alive, and stalls hold a thread: room for many at once.
constexpr std::size_t kServerThreads = 32;

}  // namespace

class ReferenceServer::Impl {
 public:
  // Members are constructed in the order they are declared, so m_data exists before m_service
  // takes it. The service receives a callback instead of a URL string because the port is known
  // only once Start has bound it.
  Impl(std::filesystem::path dataFolder, ServerOptions options)
      : m_options(std::move(options)),
        m_data(std::move(dataFolder)),
        m_service(m_data, [this] { return BaseUrl(); }) {}

  void Start();
  void Stop();
  std::string BaseUrl() const;
  int Port() const {
    std::lock_guard lock(m_mutex);
    return m_port;
  }

  void Declare(ReplyRule rule, DeclaredReply reply) {
    // A rule with times 0 is never stored. TakeDeclaredReply counts a positive times down and
    // removes the rule when it reaches zero, while a negative times never changes.
    if (rule.times == 0) return;  // answers no request
    std::lock_guard lock(m_mutex);
    m_declared.push_back({std::move(rule), std::move(reply)});
  }
  void ClearDeclaredReplies() {
    std::lock_guard lock(m_mutex);
    m_declared.clear();
  }
  // Returns a copy, so the caller can read it while serving threads keep appending to the
  // original.
  std::vector<RecordedRequest> Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
  }
  void ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
  }

  DataFolder& Data() { return m_data; }

 private:
  struct Declaration {
    ReplyRule rule;
    DeclaredReply reply;
  };

  void Serve(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
  std::optional<DeclaredReply> TakeDeclaredReply(const RecordedRequest& request);
  void SendDeclared(const DeclaredReply& reply, httplib::Response& res);
  // Sleeps for delay or until Stop; true when the server is stopping.
  bool Pause(std::chrono::milliseconds delay);

  const ServerOptions m_options;
  DataFolder m_data;
  UpdateService m_service;
  httplib::Server m_http;
  std::thread m_thread;
  // Set once listen_after_bind returns, whether it ran its loop or failed, so that the wait in
  // Stop ends in either case.
  std::atomic<bool> m_listenReturned{false};

  // Guards m_started, m_stopping, m_port, m_declared and m_requests. It is also the mutex that
  // Pause waits on together with m_stopSignal.
  mutable std::mutex m_mutex;
  std::condition_variable m_stopSignal;
  bool m_started = false;
  bool m_stopping = false;
  int m_port = 0;
  // Kept in declaration order, so the first match found is the oldest. Erasing one entry from a
  // list leaves the other entries in place.
  std::list<Declaration> m_declared;
  std::vector<RecordedRequest> m_requests;
};

void ReferenceServer::Impl::Start() {
  {
    std::lock_guard lock(m_mutex);
    // The flag is set under the lock before any setup is done, so a second call throws even if the
    // first call later fails to bind.
    if (m_started) throw std::logic_error("ReferenceServer::Start called twice");
    m_started = true;
  }
#ifdef SIGPIPE
  // A client that goes away while its reply is being written must not end the process (the test
  // binary or the program) through SIGPIPE; the write then just fails.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  // Each connection runs as a task on this pool. A connection that is kept alive or a stalled
  // reply keeps one of the 32 threads busy.
  m_http.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  m_http.set_keep_alive_timeout(kKeepAliveSeconds);
  m_http.set_tcp_nodelay(true);  // headers and body go out in two writes; no delayed-ACK wait between
  m_http.set_payload_max_length(kMaxPayload);
  m_http.set_socket_options([](auto sock) {
    // Address reuse only. httplib's default adds SO_REUSEPORT, which lets a second server bind the
    // same port and split the connections, and so the sessions, between the two.
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof yes);
  });

  auto plain = [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res, nullptr); };
  auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& reader) { Serve(req, res, &reader); };
  m_http.Get(".*", plain);
  m_http.Post(".*", withBody);
  m_http.Put(".*", withBody);
  m_http.Patch(".*", withBody);
  m_http.Delete(".*", withBody);
  m_http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("internal error of the reference server\n", "text/plain; charset=utf-8");
  });

  // With port 0, bind_to_any_port returns the port the system chose; a value of 0 or less means
  // the bind failed.
  int port = m_options.port;
  if (port == 0) {
    port = m_http.bind_to_any_port(m_options.bindAddress);
    if (port <= 0) throw std::runtime_error("cannot bind " + m_options.bindAddress);
  } else if (!m_http.bind_to_port(m_options.bindAddress, port)) {
    throw std::runtime_error("cannot bind " + m_options.bindAddress + ":" + std::to_string(port));
  }
  {
    std::lock_guard lock(m_mutex);
    // m_port is stored before the listening thread starts, so BaseUrl is already valid when Start
    // returns.
    m_port = port;
  }
  m_thread = std::thread([this] {
    m_http.listen_after_bind();
    m_listenReturned = true;
  });
}

// Setting m_stopping under the lock before notifying means no Pause can miss the wake-up. A second
// call finds the thread no longer joinable and does only the flag and the notify. A server that
// was never started has no thread, so the same thing happens.
void ReferenceServer::Impl::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_stopSignal.notify_all();
  if (m_thread.joinable()) {
    // httplib's stop does nothing until the listening loop runs; a Stop right after Start waits for it.
    while (!m_http.is_running() && !m_listenReturned) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_http.stop();
    m_thread.join();
  }
}

std::string ReferenceServer::Impl::BaseUrl() const {
  if (!m_options.publicUrl.empty()) return m_options.publicUrl;
  return "http://" + m_options.bindAddress + ":" + std::to_string(Port());
}

bool ReferenceServer::Impl::Pause(std::chrono::milliseconds delay) {
  std::unique_lock lock(m_mutex);
  // Returns at once with true if the server is already stopping. Otherwise it returns true when
  // woken by Stop, and false once the delay runs out.
  return m_stopSignal.wait_for(lock, delay, [this] { return m_stopping; });
}

void ReferenceServer::Impl::Serve(const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader* reader) {
  RecordedRequest record;
  record.method = req.method;
  record.path = req.path;
  record.target = req.target;
  record.headers.assign(req.headers.begin(), req.headers.end());

  bool bodyRead = true;
  // The first callback opens a new part with empty content, and the second appends bytes to the
  // part opened last. Bytes that arrive before any part header return false, and that failure
  // shows up in bodyRead.
  if (reader && req.is_multipart_form_data()) {
    bodyRead = (*reader)(
        [&](const httplib::MultipartFormData& part) {
          record.parts.push_back({part.name, part.filename, part.content_type, {}});
          return true;
        },
        [&](const char* data, std::size_t length) {
          if (record.parts.empty()) return false;
          record.parts.back().content.append(data, length);
          return true;
        });
  } else if (reader) {
    bodyRead = (*reader)([&](const char* data, std::size_t length) {
      record.body.append(data, length);
      return true;
    });
  }

  // Declared replies are checked only after the whole body has been read, so whenBody compares
  // against the complete raw body. For a multipart request, body stays empty and all the bytes sit
  // in parts.
  if (auto declared = TakeDeclaredReply(record)) {
    record.declared = true;
    record.status = declared->status;
    {
      std::lock_guard lock(m_mutex);
      // The request is recorded before SendDeclared runs, because SendDeclared may pause or stall
      // for a long time. The header promises that a request is in Requests() once the client's
      // request has returned.
      m_requests.push_back(record);
    }
    SendDeclared(*declared, res);
    return;
  }

  ServiceReply reply;
  if (!bodyRead) {
    // A failed read whose res.status is already 413 is reported as a body that is too large; any
    // other failed read is reported as unreadable.
    reply = res.status == 413
                ? ServiceReply::Refuse(413, "request body larger than the server accepts")
                : ServiceReply::Refuse(400, "the request body could not be read");
  } else {
    // The session id is taken from the KORU_SESSION cookie; when the cookie is missing it is
    // empty, and Handle then refuses the endpoints that need a session.
    ServiceRequest request{record.method, record.path, req.is_multipart_form_data(), record.body,
                           record.parts, record.CookieValue(kSessionCookie)};
    try {
      reply = m_service.Handle(request);
    } catch (const DataError& error) {
      reply = ServiceReply::Refuse(500, std::string("data folder: ") + error.what());
    } catch (const std::exception& error) {
      reply = ServiceReply::Refuse(500, std::string("reference server: ") + error.what());
    }
  }
  record.status = reply.status;
  if (reply.status >= 400) {
    record.reason = reply.body;
    // Refuse adds a newline at the end. Stripping it here means "no such endpoint: /x\n" is
    // recorded as "no such endpoint: /x".
    if (!record.reason.empty() && record.reason.back() == '\n') record.reason.pop_back();
  }
  {
    std::lock_guard lock(m_mutex);
    m_requests.push_back(std::move(record));
  }
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  res.set_content(reply.body, reply.contentType);
}

// Matches on the exact path and, when the rule sets whenBody, on the exact raw body. The reply is
// copied out under the lock because its entry may be erased next.
std::optional<DeclaredReply> ReferenceServer::Impl::TakeDeclaredReply(const RecordedRequest& request) {
  std::lock_guard lock(m_mutex);
  for (auto it = m_declared.begin(); it != m_declared.end(); ++it) {
    const ReplyRule& rule = it->rule;
    if (rule.path != request.path || (rule.whenBody && *rule.whenBody != request.body)) continue;
    DeclaredReply reply = it->reply;
    // For example, times 2 answers two requests and the entry is erased after the second, while
    // times -1 is never counted down. The function returns right after the erase, so the
    // invalidated iterator is never used again.
    if (it->rule.times > 0 && --it->rule.times == 0) m_declared.erase(it);
    return reply;
  }
  return std::nullopt;
}

void ReferenceServer::Impl::SendDeclared(const DeclaredReply& reply, httplib::Response& res) {
  // If Stop happens during the delay before the headers, the reply is given up and only a 503
  // status is set.
  if (reply.delayBeforeHeaders.count() > 0 && Pause(reply.delayBeforeHeaders)) {
    // Stopping: give up on this reply; the connection closes when the server goes.
    res.status = 503;
    return;
  }
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  // With neither a drop point nor a stall point, the whole body goes out as ordinary content.
  if (!reply.dropAfter && !reply.stallAt) {
    res.set_content(reply.body, reply.contentType);
    return;
  }

  // Sent piece by piece: up to the stall point, then (after the stall) up to the drop point or the end.
  const std::size_t total = reply.body.size();
  // dropAfter is clamped to the body size. For a 6-byte body, dropAfter 3 gives 3; dropAfter 10,
  // or no dropAfter at all, gives 6.
  const std::size_t sendLimit = std::min(reply.dropAfter.value_or(total), total);
  // The flag is shared so that every call of the provider, and every copy of the lambda, sees the
  // same stall state.
  auto stalled = std::make_shared<bool>(false);
  res.set_content_provider(
      total, reply.contentType,
      [this, reply, sendLimit, stalled](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        // Worked example: body "BF....", stallAt 2, no dropAfter. At offset 0, end becomes min(6,
        // 2) = 2 and "BF" is written. At offset 2, the provider stalls for stallFor and then
        // writes bytes 2 to 6. A Stop during the stall returns false and closes the connection.
        if (reply.stallAt && !*stalled && offset >= *reply.stallAt) {
          *stalled = true;
          if (Pause(reply.stallFor)) return false;
        }
        // Content-Length still announces the total, so the client sees the connection close after
        // receiving fewer bytes than promised.
        if (offset >= sendLimit) return false;  // closes the connection short of Content-Length
        std::size_t end = sendLimit;
        if (reply.stallAt && !*stalled && *reply.stallAt > offset) end = std::min(end, *reply.stallAt);
        return sink.write(reply.body.data() + offset, end - offset);
      });
}

ReferenceServer::ReferenceServer(std::filesystem::path dataFolder, ServerOptions options)
    : m_impl(std::make_unique<Impl>(std::move(dataFolder), std::move(options))) {}

// Stop is called here so the listening thread is joined before Impl's members are destroyed.
ReferenceServer::~ReferenceServer() { m_impl->Stop(); }

void ReferenceServer::Start() { m_impl->Start(); }
void ReferenceServer::Stop() { m_impl->Stop(); }
std::string ReferenceServer::BaseUrl() const { return m_impl->BaseUrl(); }
int ReferenceServer::Port() const { return m_impl->Port(); }
// Goes through Impl's DataFolder, so the returned reference lives as long as this server.
const std::filesystem::path& ReferenceServer::DataRoot() const { return m_impl->Data().Root(); }

void ReferenceServer::Declare(const std::string& path, DeclaredReply reply) {
  m_impl->Declare(ReplyRule{path, std::nullopt, -1}, std::move(reply));
}
void ReferenceServer::Declare(ReplyRule rule, DeclaredReply reply) {
  m_impl->Declare(std::move(rule), std::move(reply));
}
void ReferenceServer::ClearDeclaredReplies() { m_impl->ClearDeclaredReplies(); }

std::vector<RecordedRequest> ReferenceServer::Requests() const { return m_impl->Requests(); }

// Filters a snapshot taken by Requests(), so requests that arrive during the loop are not
// included.
std::vector<RecordedRequest> ReferenceServer::RequestsTo(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  for (auto& request : m_impl->Requests())
    if (request.path == path) matching.push_back(std::move(request));
  return matching;
}

void ReferenceServer::ClearRequests() { m_impl->ClearRequests(); }

bool ReferenceServer::SetRegistrationState(const std::string& serial, RegistrationState state) {
  return m_impl->Data().SetState(serial, state);
}

std::optional<RegistrationState> ReferenceServer::RegistrationStateOf(const std::string& serial) const {
  auto user = m_impl->Data().FindUser(serial);
  if (!user) return std::nullopt;
  return user->state;
}

std::vector<Registration> ReferenceServer::Registrations(const std::string& serial) const {
  return m_impl->Data().Registrations(serial);
}

// Only builds the path; the folder exists only once a log has been stored for this serial.
std::filesystem::path ReferenceServer::LogFolder(const std::string& serial) const {
  return m_impl->Data().Root() / "logs" / serial;
}

}  // namespace koru::server
