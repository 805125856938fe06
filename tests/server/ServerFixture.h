#pragma once
// A reference server on a fresh data folder, and small ways to talk to it: through CHttpClient as the
// program does, or through plain libcurl for requests the program would never make.
#include <gtest/gtest.h>

#include <string>

#include "net/CHttpClient.h"
#include "server/DataFolderBuilder.h"
#include "server/ReferenceServer.h"
#include "tests/support/TempDir.h"

namespace koru::test {

struct HttpReply {
  int result = -1;  // libcurl's code
  long status = 0;
  std::string body;
};

class ServerFixture : public ::testing::Test {
 protected:
  // Users: 111 registered, 222 unregistered, 333 pending, all with the password "demo". Two files,
  // client release 310, a manual.
  ServerFixture();

  std::string Url(const std::string& path) const { return server.BaseUrl() + path; }

  // A url-encoded POST of body on client (the client's fields are reset first).
  HttpReply Post(CHttpClient& client, const std::string& path, const std::string& body);
  HttpReply Get(CHttpClient& client, const std::string& url);
  // Logs client in with update.php; the client then carries the session cookie.
  HttpReply Login(CHttpClient& client, const std::string& serial, const std::string& version = "310");
  // A multipart upload of (name, value) parts through the program's form interface; a value that
  // begins with '@' names a file whose content the part carries (as curl -F has it).
  HttpReply Upload(CHttpClient& client, const std::vector<std::pair<std::string, std::string>>& parts);
  // A request made with plain libcurl, for bodies and methods CHttpClient never sends.
  HttpReply Raw(const std::string& method, const std::string& path, const std::string& body,
                const std::string& contentType = "application/x-www-form-urlencoded");

  static std::string Reply(const CHttpClient& client);

  TempDir dir;
  server::DataFolderBuilder data;
  server::ReferenceServer server;
};

}  // namespace koru::test
