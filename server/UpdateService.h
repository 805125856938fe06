#pragma once
// The endpoints of the update service, apart from HTTP: a request as received goes in, the reply comes
// out. ReferenceServer feeds it; requests are handled on the server's threads concurrently.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "server/DataFolder.h"
#include "server/FileFactsCache.h"
#include "server/RecordedRequest.h"
#include "server/SessionTable.h"

namespace koru::server {

struct ServiceRequest {
  std::string method;
  std::string path;
  bool multipart = false;
  std::string body;                 // the raw body when not multipart
  std::vector<RecordedPart> parts;  // the parts, in order, when multipart
  std::string sessionId;            // value of the session cookie; empty without one
};

struct ServiceReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
  std::vector<std::pair<std::string, std::string>> headers;

  // A refusal: the status and the reason as the body (and a line end, for people reading it).
  static ServiceReply Refuse(int status, const std::string& reason);
};

class UpdateService {
 public:
  // publicUrl gives the base of the URLs named in replies; it is asked for at each reply because the
  // port is known only once the server is bound.
  UpdateService(DataFolder& data, std::function<std::string()> publicUrl);

  // Throws DataError when the data folder cannot be read as documented.
  ServiceReply Handle(const ServiceRequest& request);

 private:
  ServiceReply Update(const ServiceRequest& request);
  ServiceReply GetFile(const ServiceRequest& request, const Session& session);
  ServiceReply Register(const ServiceRequest& request, const Session& session);
  ServiceReply Manual(const ServiceRequest& request);
  ServiceReply LogSetDir(const ServiceRequest& request, const std::string& sessionId);
  ServiceReply LogUpload(const ServiceRequest& request, const Session& session);
  ServiceReply Download(const std::string& path);
  FileFacts FactsOf(const SoftwareFile& file);

  DataFolder& m_data;
  std::function<std::string()> m_publicUrl;
  SessionTable m_sessions;
  FileFactsCache m_facts;
};

}  // namespace koru::server
