// Declared replies and the record of requests: what tests of the client rely on.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/server/ServerFixture.h"

namespace koru::test {
namespace {

using namespace std::chrono_literals;
using server::DeclaredReply;
using server::ReplyRule;

class DeclaredReplyTest : public ServerFixture {};

TEST_F(DeclaredReplyTest, GivenBytesAndStatusReplaceTheEndpoint) {
  // The declared bytes and status replace update.php's reply; the status comes back exactly as
  // given.
  server.Declare("/script/update.php", DeclaredReply::Bytes(std::string("L\0\0\x01", 4), 201));
  CHttpClient client;
  const HttpReply reply = Login(client, "111");
  EXPECT_EQ(reply.body, std::string("L\0\0\x01", 4));
  EXPECT_EQ(reply.status, 201);
  // The endpoint itself did not run: no session was opened.
  EXPECT_EQ(Post(client, "/script/get.php", "f=0").status, 403);

  // Both requests are recorded, and the declared flag tells the replaced one from the one the
  // endpoint answered; the refusal also records a non-empty reason.
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].declared);
  EXPECT_EQ(requests[0].status, 201);
  EXPECT_FALSE(requests[1].declared);
  EXPECT_EQ(requests[1].status, 403);
  EXPECT_FALSE(requests[1].reason.empty());
}

TEST_F(DeclaredReplyTest, RuleMatchesTheBodyAsOftenAsDeclared) {
  // Two rules for the same path and body, each good for one use, are consumed in declaration
  // order; after that the endpoint answers again.
  server.Declare(ReplyRule{"/script/get.php", "f=1", 1}, DeclaredReply::Bytes("BF"));
  server.Declare(ReplyRule{"/script/get.php", "f=1", 1}, DeclaredReply::Bytes("XX"));
  CHttpClient client;
  ASSERT_EQ(Login(client, "111").body[0], 'L');
  // The body "f=0" does not match the rule's "f=1", so the endpoint itself answers.
  EXPECT_EQ(Post(client, "/script/get.php", "f=0").body, "BFabc");
  EXPECT_EQ(Post(client, "/script/get.php", "f=1").body, "BF");  // the oldest declaration first
  EXPECT_EQ(Post(client, "/script/get.php", "f=1").body, "XX");
  // Once both rules are used up, the endpoint's own reply returns with its zero byte intact.
  EXPECT_EQ(Post(client, "/script/get.php", "f=1").body, std::string("BFv\0\xFFw", 6));

  // A path-only declaration matched both bodies tried here until ClearDeclaredReplies removed it.
  server.Declare("/script/get.php", DeclaredReply::Bytes("always"));
  EXPECT_EQ(Post(client, "/script/get.php", "f=0").body, "always");
  EXPECT_EQ(Post(client, "/script/get.php", "f=-1").body, "always");
  server.ClearDeclaredReplies();
  EXPECT_EQ(Post(client, "/script/get.php", "f=0").body, "BFabc");
}

TEST_F(DeclaredReplyTest, ErrorPageArrivesAsTheReply) {
  server.Declare("/script/register.php", DeclaredReply::ErrorPage(503, "<html>busy</html>"));
  CHttpClient client;
  // No login is done: the declared reply answers without a session.
  const HttpReply reply = Post(client, "/script/register.php", "name=00");
  // An HTTP error status is not a transfer failure for libcurl, so the result is CURLE_OK while
  // the status is 503.
  EXPECT_EQ(reply.result, CURLE_OK);
  EXPECT_EQ(reply.status, 503);
  EXPECT_EQ(reply.body, "<html>busy</html>");
  char* type = nullptr;
  curl_easy_getinfo(client.m_hCurl, CURLINFO_CONTENT_TYPE, &type);
  EXPECT_STREQ(type, "text/html; charset=utf-8");
}

TEST_F(DeclaredReplyTest, DroppedConnectionBreaksTheTransfer) {
  // For each count a fresh one-use rule and client: the client gets exactly the first bytes sent,
  // for example 3 gives "012", and libcurl reports a partial file.
  for (std::size_t sent : {std::size_t{0}, std::size_t{3}, std::size_t{9}}) {
    SCOPED_TRACE(sent);
    server.Declare(ReplyRule{"/files/big.bin", std::nullopt, 1}, DeclaredReply::DroppedAfter("0123456789", sent));
    CHttpClient client;
    const HttpReply reply = Get(client, Url("/files/big.bin"));
    EXPECT_EQ(reply.result, CURLE_PARTIAL_FILE);
    EXPECT_EQ(reply.body, std::string("0123456789").substr(0, sent));
  }
}

TEST_F(DeclaredReplyTest, StallBeforeTheReplyTripsAClientLimit) {
  // The reply is held back for 60 s, so the client's 200 ms limit ends the transfer first, with
  // nothing received.
  server.Declare("/script/update.php", DeclaredReply::StalledBefore("L?", 60s));
  CHttpClient client;
  curl_easy_setopt(client.m_hCurl, CURLOPT_TIMEOUT_MS, 200L);
  const HttpReply reply = Login(client, "111");
  EXPECT_EQ(reply.result, CURLE_OPERATION_TIMEDOUT);
  EXPECT_EQ(reply.body, "");
  EXPECT_EQ(server.Requests().size(), 1u);  // recorded although never answered
  server.Stop();  // cuts the stall short; a hang here would fail the test by its time limit
}

TEST_F(DeclaredReplyTest, StallWhileSendingKeepsWhatCameBefore) {
  // The first 4 bytes, "BF01", are sent before the 60 s stall; the 300 ms limit keeps just those.
  server.Declare(ReplyRule{"/files/slow.bin", std::nullopt, 1}, DeclaredReply::StalledAfter("BF0123456789", 4, 60s));
  CHttpClient limited;
  curl_easy_setopt(limited.m_hCurl, CURLOPT_TIMEOUT_MS, 300L);
  const HttpReply cut = Get(limited, Url("/files/slow.bin"));
  EXPECT_EQ(cut.result, CURLE_OPERATION_TIMEDOUT);
  EXPECT_EQ(cut.body, "BF01");

  // A short stall delays the rest, which then arrives whole.
  server.Declare(ReplyRule{"/files/slow.bin", std::nullopt, 1}, DeclaredReply::StalledAfter("BF0123456789", 4, 50ms));
  CHttpClient patient;
  const HttpReply whole = Get(patient, Url("/files/slow.bin"));
  EXPECT_EQ(whole.result, CURLE_OK);
  EXPECT_EQ(whole.body, "BF0123456789");
}

TEST_F(DeclaredReplyTest, EveryRequestIsRecordedInOrder) {
  CHttpClient client;
  Login(client, "111");
  Post(client, "/script/logsetdir.php", "dir=a");
  dir.Write("a.log", "log");
  Upload(client, {{"file", "@" + (dir.path() / "a.log").string()}, {"name", "a.log"}});
  Post(client, "/script/get.php", "f=-1");
  Raw("GET", "/nowhere", "");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 5u);
  const std::vector<std::string> paths = {"/script/update.php", "/script/logsetdir.php",
                                          "/script/logupload.php", "/script/get.php", "/nowhere"};
  for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(requests[i].path, paths[i]);
  EXPECT_EQ(requests[0].body, "serial=111&pwd=demo&clientversion=310");
  EXPECT_EQ(requests[0].Header("user-agent"), "qmr-updater/1.0");
  // The cookie is read from the second request onward, since the login request is what opens the
  // session.
  const std::string session = requests[1].CookieValue("KORU_SESSION");
  // The session value must be 32 characters and stay the same on every later request.
  EXPECT_EQ(session.size(), 32u);
  EXPECT_EQ(requests[2].CookieValue("KORU_SESSION"), session);
  EXPECT_EQ(requests[3].CookieValue("KORU_SESSION"), session);
  // The upload is recorded as its two multipart parts, and the file part keeps its file name.
  ASSERT_EQ(requests[2].parts.size(), 2u);
  EXPECT_EQ(requests[2].Part("file")->fileName, "a.log");
  EXPECT_EQ(requests[2].Part("file")->content, "log");
  EXPECT_EQ(requests[2].Part("name")->content, "a.log");
  EXPECT_EQ(requests[4].status, 404);
  // RequestsTo filters the record by path.
  EXPECT_EQ(server.RequestsTo("/script/get.php").size(), 1u);

  server.ClearRequests();
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace koru::test
