#pragma once
// The reference update server: the six endpoints of the update service over HTTP (cpp-httplib), on a
// data folder (server/README.md describes it), plus what tests need to drive a client against it.
//
// Endpoints, all POST except the two downloads:
//   /script/update.php      verdict C, I, L, P or U; opens a session (cookie KORU_SESSION) for a known
//                           user with the right password
//   /script/get.php         "f=<index>": "BF" + the file's bytes; "f=-1": "OK" (closing notice)
//   /script/register.php    nine hex fields (+ "lang=en"): " Done"; the user becomes pending
//   /script/manual.php      "serial=..&pwd=..": "PDF AT: <BaseUrl()>/manual/<file>"
//   /script/logsetdir.php   "dir=a/b": the session's log folder
//   /script/logupload.php   multipart "file" then "name": stored under logs/<serial>/<folder>/
//   GET /client/<file>      the client executable named by a "C" reply, as stored
//   GET /manual/<file>      the manual PDF named by manual.php
// get.php, register.php and the log endpoints need the session of a preceding update.php; without one,
// and for any malformed or unsafe input, the reply is a 4xx status with the reason as text/plain.
//
// Use in a test:
//   koru::test::TempDir dir;
//   koru::server::DataFolderBuilder data(dir.path() / "server");
//   data.AddUser("123456789", "demo").AddFile("Reports\\table.css", "body{}", "1", 0);
//   koru::server::ReferenceServer server(data.Root());
//   server.Start();                                   // 127.0.0.1, a free port
//   SetServerBaseUrlForTesting(server.BaseUrl());     // net/ServerUrl.h
//   server.Declare({"/script/get.php", "f=0", 1}, DeclaredReply::DroppedAfter("BF....", 3));
//   ... run the client ...
//   auto requests = server.Requests();                // every request, in arrival order
//
// Threading: every public member may be called from any thread, also while requests are served.
// Requests are recorded before their reply is sent, so a request whose Perform has returned is
// always in Requests().
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/DataFolder.h"
#include "server/DeclaredReply.h"
#include "server/RecordedRequest.h"

namespace koru::server {

struct ServerOptions {
  std::string bindAddress = "127.0.0.1";
  int port = 0;           // 0: a free port chosen by the system
  // Base of the URLs the server names in its replies (client download, manual); empty for
  // "http://<bindAddress>:<port>". The client accepts only http:// URLs there.
  std::string publicUrl;
};

class ReferenceServer {
 public:
  explicit ReferenceServer(std::filesystem::path dataFolder, ServerOptions options = {});
  ~ReferenceServer();  // stops the server
  ReferenceServer(const ReferenceServer&) = delete;
  ReferenceServer& operator=(const ReferenceServer&) = delete;

  // Binds and starts serving on a thread of its own; connections are accepted once it returns.
  // Throws std::runtime_error when the address cannot be bound. Call once.
  void Start();
  // Stops serving and waits for the server's threads; stalls of declared replies are cut short (their
  // connections are closed). Safe to call more than once.
  void Stop();

  // "http://127.0.0.1:<port>", without a trailing slash; valid after Start.
  std::string BaseUrl() const;
  int Port() const;
  const std::filesystem::path& DataRoot() const;

  // --- declared replies ---
  // Every later request to path is answered with reply instead of the endpoint's own answer.
  void Declare(const std::string& path, DeclaredReply reply);
  // Requests matching the rule are answered with reply, rule.times times (-1: always). Among the
  // declarations that match a request, the oldest one answers.
  void Declare(ReplyRule rule, DeclaredReply reply);
  void ClearDeclaredReplies();

  // --- what was received ---
  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> RequestsTo(const std::string& path) const;
  void ClearRequests();

  // --- the data the server keeps ---
  // Changes a user's registration state in the data folder (users.json); false for an unknown serial.
  bool SetRegistrationState(const std::string& serial, RegistrationState state);
  std::optional<RegistrationState> RegistrationStateOf(const std::string& serial) const;
  // Registrations received for serial, oldest first (also stored in registrations/<serial>.json).
  std::vector<Registration> Registrations(const std::string& serial) const;
  // Where uploaded logs of serial are stored: logs/<serial> in the data folder.
  std::filesystem::path LogFolder(const std::string& serial) const;

 private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace koru::server
