/*
 * Tests BuildUpdateRequest's form body on its own, then runs the whole exchange against a
 * ReferenceServer over real HTTP. One CHttpClient sends the update request, the reply is
 * classified and parsed into a file list, files are fetched by index and a closing notice ends the
 * session; the server's recorded requests then show path, body, content type and session cookie
 * for each step. Two more tests follow a client-update reply to its download and check that a file
 * request to a stopped server reports an error and leaves no old reply behind.
 */
#include "update/UpdateExchange.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/ServerUrl.h"
#include "server/DataFolderBuilder.h"
#include "server/ReferenceServer.h"
#include "tests/support/TempDir.h"

namespace {

// Fields come in a fixed order: serial, pwd, then notify=1 and batch=1 only when asked for, and
// clientversion=310 last.
TEST(UpdateExchange, RequestBodyHasItsFieldsInOrderAndUnescaped) {
  struct Case {
    bool news;
    bool batch;
    const wchar_t* body;
  };
  const Case cases[] = {
      {false, false, L"serial=K7-001&pwd=secret&clientversion=310"},
      {true, false, L"serial=K7-001&pwd=secret&notify=1&clientversion=310"},
      {false, true, L"serial=K7-001&pwd=secret&batch=1&clientversion=310"},
      {true, true, L"serial=K7-001&pwd=secret&notify=1&batch=1&clientversion=310"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildUpdateRequest(L"K7-001", L"secret", c.news, c.batch), c.body)
        << c.news << c.batch;
  // Values go in verbatim: &, =, +, % and the non-ASCII character pass through with no
  // percent-encoding.
  EXPECT_EQ(BuildUpdateRequest(L"a&b=c", L"p+q %20\u30D1", false, false),
            L"serial=a&b=c&pwd=p+q %20\u30D1&clientversion=310");
}

}  // namespace

namespace {

using koru::server::DataFolderBuilder;
using koru::server::RecordedRequest;
using koru::server::ReferenceServer;
using koru::test::TempDir;

// Copies a reply into a std::string so that it can be compared with text.
std::string Text(ReplyBytes bytes) { return std::string(bytes.begin(), bytes.end()); }

class UpdateExchangeOverHttp : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the data folder exists before the server reads its
  // root; the user and both files are in place before Start, and every request then goes to the
  // test server.
  UpdateExchangeOverHttp() {
    m_data.AddUser("123456789", "demo")
        .AddFile("a.bin", "alpha")
        .AddFile("Reports\\table.css", "body{}", "7", 1);
    m_server.Start();
    SetServerBaseUrlForTesting(m_server.BaseUrl());
  }

  TempDir m_dir;
  DataFolderBuilder m_data{m_dir.path() / "server"};
  ReferenceServer m_server{m_data.Root()};
};

TEST_F(UpdateExchangeOverHttp, OneClientCarriesTheSessionFromUpdateToClosingNotice) {
  CHttpClient client;
  // A return of 0 means the transport succeeded; the reply is read afterwards through ReplyOf.
  ASSERT_EQ(SendUpdateRequest(client, BuildUpdateRequest(L"123456789", L"demo", true, true)), 0);
  ASSERT_EQ(ClassifyUpdateReply(ReplyOf(client)), UpdateReplyKind::FileList);
  const ParsedFileList list = ParseFileList(ReplyOf(client));
  ASSERT_EQ(list.status, FileListStatus::Ok);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(EntryPath(list.entries[1]), "Reports\\table.css");
  // 6 is the length of "body{}", the content given for this file.
  EXPECT_EQ(list.entries[1].size, 6u);

  // Out of order and one after another on the same client: each body stands alone.
  ASSERT_EQ(RequestFile(client, 1), 0);
  ASSERT_EQ(CheckFileReply(ReplyOf(client)), FileReplyCheck::FileOk);
  // subspan(2) skips the two-byte "BF" marker that CheckFileReply has just accepted.
  EXPECT_EQ(Text(ReplyOf(client).subspan(2)), "body{}");
  ASSERT_EQ(RequestFile(client, 0), 0);
  ASSERT_EQ(CheckFileReply(ReplyOf(client)), FileReplyCheck::FileOk);
  EXPECT_EQ(Text(ReplyOf(client).subspan(2)), "alpha");
  SendClosingNotice(client);

  const std::vector<RecordedRequest> requests = m_server.Requests();
  // Four requests: the update, file 1, file 0 and the closing notice.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].path, "/script/update.php");
  EXPECT_EQ(requests[0].body, "serial=123456789&pwd=demo&notify=1&batch=1&clientversion=310");
  // The first request carries no cookie; the session value appears from the second request on,
  // taken from the server's reply.
  EXPECT_FALSE(requests[0].HasHeader("Cookie"));
  const std::string session = requests[1].CookieValue("KORU_SESSION");
  EXPECT_FALSE(session.empty());
  // The closing notice is sent as f=-1 on the same get.php endpoint.
  const char* bodies[] = {"f=1", "f=0", "f=-1"};
  for (int i = 1; i <= 3; ++i) {
    const RecordedRequest& r = requests[i];
    EXPECT_EQ(r.method, "POST") << i;
    EXPECT_EQ(r.path, "/script/get.php") << i;
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded") << i;
    EXPECT_EQ(r.body, bodies[i - 1]) << i;
    // Every later request repeats the same session value, so one client keeps the session for its
    // whole run.
    EXPECT_EQ(r.CookieValue("KORU_SESSION"), session) << i;
    EXPECT_EQ(r.status, 200) << i;
  }
}

TEST_F(UpdateExchangeOverHttp, ClientUpdateUrlNamesTheServersDownload) {
  // Version 311 is above the 310 the client reports, which turns the reply into a client update.
  m_data.SetClient(311, "new executable");
  CHttpClient client;
  ASSERT_EQ(SendUpdateRequest(client, BuildUpdateRequest(L"123456789", L"demo", false, false)), 0);
  ASSERT_EQ(ClassifyUpdateReply(ReplyOf(client)), UpdateReplyKind::ClientUpdate);
  const std::optional<std::string> url = ClientUpdateUrl(ReplyOf(client));
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, m_server.BaseUrl() + "/client/koru-7.exe");

  // A second client downloads from the URL the reply named, with no session.
  CHttpClient download;
  download.SetUrl(url->c_str());
  ASSERT_EQ(download.Perform(), 0);
  EXPECT_EQ(Text(ReplyOf(download)), "new executable");
  // Without news or batch, the body has neither notify nor batch.
  EXPECT_EQ(m_server.Requests()[0].body, "serial=123456789&pwd=demo&clientversion=310");
}

TEST_F(UpdateExchangeOverHttp, FailedFileRequestReportsTheTransportAndKeepsNoOldReply) {
  CHttpClient client;
  ASSERT_EQ(SendUpdateRequest(client, BuildUpdateRequest(L"123456789", L"demo", false, false)), 0);
  ASSERT_FALSE(ReplyOf(client).empty());
  m_server.Stop();
  // With the server gone, the transport error is returned as a nonzero code.
  EXPECT_NE(RequestFile(client, 0), 0);
  // The earlier update reply is cleared rather than left for a caller to take as the file's
  // content.
  EXPECT_TRUE(ReplyOf(client).empty());
  SendClosingNotice(client);  // nothing to report, nothing to throw
}

}  // namespace
