/*
 * Runs CHttpClient against the reference server over loopback and checks both what the server
 * recorded and what the client kept in m_pData and m_nSize. Each test builds a client, adds field
 * text or form parts, sets a URL and calls Perform. The static AddFormPart adds to whichever
 * client g_pUploadClient points at, so those tests set that pointer first and clear it again.
 * Further cases fix the byte limits on URL, body and proxy text, and check how replies are
 * buffered, that cookies stay with one client, how proxies route requests, and the no-progress
 * limit.
 */
#include "net/CHttpClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/os/TextConvert.h"
#include "server/DataFolderBuilder.h"
#include "server/ReferenceServer.h"
#include "tests/net/ForwardingProxy.h"
#include "tests/support/TempDir.h"

namespace {

using koru::server::DeclaredReply;
using koru::server::RecordedRequest;
using koru::server::ReferenceServer;

class CHttpClientTest : public ::testing::Test {
 protected:
  // The constructor body runs only after every member is built, so the server starts with the user
  // and "/echo" in place; "/echo" answers "ok" to any request.
  CHttpClientTest() : m_data(m_dir.path() / "server") {
    m_data.AddUser("123456789", "demo").AddFile("readme.txt", "hello");
    m_server.Start();
    m_server.Declare("/echo", DeclaredReply::Bytes("ok"));
  }

  std::string Url(const std::string& path) const { return m_server.BaseUrl() + path; }
  // Gives the wide form for the SetUrl overload that takes a std::wstring; other tests use the
  // const char* one.
  std::wstring WideUrl(const std::string& path) const { return Utf8ToWide(Url(path)); }

  RecordedRequest OnlyRequest() const {
    auto requests = m_server.Requests();
    EXPECT_EQ(requests.size(), 1u);
    // On no request it returns an empty record, so the caller's checks fail instead of indexing an
    // empty vector.
    return requests.empty() ? RecordedRequest{} : requests.back();
  }

  static std::string Reply(const CHttpClient& client) {
    // Copies exactly m_nSize bytes so that embedded zeros survive; a null buffer reads as an empty
    // reply.
    return client.m_pData ? std::string(reinterpret_cast<const char*>(client.m_pData), client.m_nSize)
                          : std::string();
  }

  koru::test::TempDir m_dir;
  koru::server::DataFolderBuilder m_data;
  // Uses the same folder the builder filled, and comes after it in declaration order.
  ReferenceServer m_server{m_dir.path() / "server"};
};

// The body is built from the fields exactly as given: joined by one '&', hex fields in upper-case
// digits, nothing escaped, non-ASCII as UTF-8.
TEST_F(CHttpClientTest, FieldTextGoesOutAsBuilt) {
  // The trailing zero is part of the array, so a count of 4 hexes it too, giving "61626300".
  const unsigned char abc[] = {'a', 'b', 'c', 0};
  struct Case {
    const char* name;
    std::function<void(CHttpClient&)> build;
    std::string body;
  };
  // A count of zero or below still sends the name and '=', with no digits after them.
  const std::vector<Case> cases = {
      {"one field, no leading &", [](CHttpClient& c) { c.AddPostField(L"f=1"); }, "f=1"},
      {"two fields, one &", [](CHttpClient& c) { c.AddPostField(L"a=1"); c.AddPostField(L"b=2"); }, "a=1&b=2"},
      {"hex with zero byte", [&](CHttpClient& c) { c.AddHexField(L"name", abc, 4); }, "name=61626300"},
      {"hex of count 0", [&](CHttpClient& c) { c.AddHexField(L"name", abc, 0); }, "name="},
      {"hex of negative count", [&](CHttpClient& c) { c.AddHexField(L"zip", abc, -1); }, "zip="},
      {"hex then raw", [&](CHttpClient& c) { c.AddHexField(L"n", abc + 2, 2); c.AddPostField(L"lang=en"); },
       "n=6300&lang=en"},
      {"high bytes in hex", [](CHttpClient& c) { const unsigned char b[] = {0xE6, 0x0F}; c.AddHexField(L"x", b, 2); },
       "x=E60F"},
      {"&, =, + and % unescaped", [](CHttpClient& c) { c.AddPostField(L"serial=a&b=c+d%20 e"); },
       "serial=a&b=c+d%20 e"},
      {"non-ASCII as UTF-8", [](CHttpClient& c) { c.AddPostField(L"pwd=\u65e5\u672c"); },
       "pwd=\xE6\x97\xA5\xE6\x9C\xAC"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    m_server.ClearRequests();
    CHttpClient client;
    test.build(client);
    client.SetUrl(WideUrl("/echo"));
    ASSERT_EQ(client.Perform(), CURLE_OK);
    const RecordedRequest request = OnlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, test.body);
    // Every field post carries the form content type and the client's own User-Agent.
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.Header("User-Agent"), "qmr-updater/1.0");
  }
}

// Fields pile up across Perform calls, so the second request resends "a=1" with "b=2" added. Only
// ResetPost empties the list.
TEST_F(CHttpClientTest, FieldsPersistUntilResetPost) {
  CHttpClient client;
  client.SetUrl(Url("/echo").c_str());
  client.AddPostField(L"a=1");
  ASSERT_EQ(client.Perform(), CURLE_OK);
  client.AddPostField(L"b=2");
  ASSERT_EQ(client.Perform(), CURLE_OK);
  client.ResetPost();
  client.AddPostField(L"c=3");
  ASSERT_EQ(client.Perform(), CURLE_OK);

  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].body, "a=1");
  EXPECT_EQ(requests[1].body, "a=1&b=2");
  EXPECT_EQ(requests[2].body, "c=3");
}

TEST_F(CHttpClientTest, MultipartPartsGoInOrderWithTheFileName) {
  // The explicit length keeps the NUL byte and the bytes after it in the file.
  m_dir.Write("logs/err 1.log", std::string("line 1\n\0binary", 14));
  CHttpClient client;
  g_pUploadClient = &client;
  EXPECT_EQ(CHttpClient::AddFormPart("file", CURLFORM_FILE, (m_dir.path() / "logs/err 1.log").c_str()),
            CURL_FORMADD_OK);
  EXPECT_EQ(CHttpClient::AddFormPart("name", CURLFORM_COPYCONTENTS, "err 1.log"), CURL_FORMADD_OK);
  client.SetUrl(Url("/echo").c_str());
  ASSERT_EQ(client.Perform(), CURLE_OK);
  // After Perform the part list is empty again, so parts are sent once only.
  EXPECT_EQ(client.m_pFormFirst, nullptr);
  EXPECT_EQ(client.m_pFormLast, nullptr);

  // Without new parts or fields the next request carries no body at all.
  ASSERT_EQ(client.Perform(), CURLE_OK);
  g_pUploadClient = nullptr;

  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  ASSERT_EQ(requests[0].parts.size(), 2u);
  EXPECT_EQ(requests[0].parts[0].name, "file");
  EXPECT_EQ(requests[0].parts[0].fileName, "err 1.log");
  // The file part carries the file's base name and its full bytes, including the NUL.
  EXPECT_EQ(requests[0].parts[0].content, std::string("line 1\n\0binary", 14));
  EXPECT_EQ(requests[0].parts[1].name, "name");
  EXPECT_EQ(requests[0].parts[1].fileName, "");
  EXPECT_EQ(requests[0].parts[1].content, "err 1.log");
  EXPECT_EQ(requests[0].Header("User-Agent"), "qmr-updater/1.0");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_TRUE(requests[1].parts.empty());
}

// When both exist, field text is sent as the url-encoded body and the queued parts are discarded
// without being sent.
TEST_F(CHttpClientTest, FieldTextWinsOverPartsAndThePartsAreDropped) {
  CHttpClient client;
  g_pUploadClient = &client;
  CHttpClient::AddFormPart("name", CURLFORM_COPYCONTENTS, "x.log");
  client.AddPostField(L"dir=a");
  client.SetUrl(Url("/echo").c_str());
  ASSERT_EQ(client.Perform(), CURLE_OK);
  g_pUploadClient = nullptr;
  EXPECT_EQ(client.m_pFormFirst, nullptr);

  client.ResetPost();
  ASSERT_EQ(client.Perform(), CURLE_OK);

  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, "dir=a");
  EXPECT_TRUE(requests[0].parts.empty());
  // A client that posted before still makes a plain GET once it has nothing to send.
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "");
  EXPECT_TRUE(requests[1].parts.empty());
}

// A file part that cannot be read fails Perform before anything is sent, and the part list is
// still emptied.
TEST_F(CHttpClientTest, UnreadableFormFileFailsThePerformAndDropsTheParts) {
  CHttpClient client;
  g_pUploadClient = &client;
  CHttpClient::AddFormPart("file", CURLFORM_FILE, (m_dir.path() / "missing.log").c_str());
  CHttpClient::AddFormPart("name", CURLFORM_COPYCONTENTS, "missing.log");
  g_pUploadClient = nullptr;
  client.SetUrl(Url("/echo").c_str());
  EXPECT_NE(client.Perform(), CURLE_OK);
  EXPECT_EQ(client.m_pFormFirst, nullptr);
  EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(CHttpClientTest, AddFormPartWithoutUploadClientAddsNothing) {
  g_pUploadClient = nullptr;
  // With no upload client, the call returns something other than CURL_FORMADD_OK.
  EXPECT_NE(CHttpClient::AddFormPart("name", CURLFORM_COPYCONTENTS, "x"), CURL_FORMADD_OK);
}

// Whatever bytes arrive are kept exactly, counted without the zero byte that follows them.
TEST_F(CHttpClientTest, ReplyIsKeptWholeWithAZeroBehind) {
  std::string large(3 * 1024 * 1024 + 17, '\0');
  // The pattern varies across more than 3 MiB, so any misplaced or dropped chunk would change the
  // bytes compared below.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 131 + (i >> 9));
  for (const std::string& body : {std::string("A\0B", 3), large}) {
    SCOPED_TRACE(body.size());
    m_server.Declare("/blob", DeclaredReply::Bytes(body));
    CHttpClient client;
    client.SetUrl(Url("/blob").c_str());
    ASSERT_EQ(client.Perform(), CURLE_OK);
    ASSERT_EQ(client.m_nSize, static_cast<int>(body.size()));
    EXPECT_EQ(Reply(client), body);
    // One zero byte follows the data but is not counted in m_nSize.
    EXPECT_EQ(client.m_pData[client.m_nSize], 0);
    // Clearing lets the next body be declared as the only reply for "/blob".
    m_server.ClearDeclaredReplies();
  }
}

TEST_F(CHttpClientTest, EmptyReplyLeavesNoBuffer) {
  m_server.Declare("/empty", DeclaredReply::Bytes(""));
  CHttpClient client;
  // The first request fills the buffer, so a null buffer after the empty reply shows the old one
  // was released.
  client.SetUrl(Url("/echo").c_str());
  ASSERT_EQ(client.Perform(), CURLE_OK);
  ASSERT_NE(client.m_pData, nullptr);

  client.SetUrl(Url("/empty").c_str());
  ASSERT_EQ(client.Perform(), CURLE_OK);
  EXPECT_EQ(client.m_pData, nullptr);
  EXPECT_EQ(client.m_nSize, 0);
}

// The status is not examined, and redirections are not followed.
TEST_F(CHttpClientTest, ErrorStatusesAreRepliesLikeAnyOther) {
  struct Case {
    int status;
    std::string page;
  };
  // Each page also carries a Location header. A 302 must come back as its own page, with only one
  // request recorded, which shows the redirect is not followed.
  for (const Case& test : {Case{404, "<html>Not Found</html>"}, Case{500, "<html>Internal Server Error</html>"},
                           Case{302, "<html>Moved</html>"}}) {
    SCOPED_TRACE(test.status);
    m_server.ClearRequests();
    DeclaredReply reply = DeclaredReply::ErrorPage(test.status, test.page);
    reply.headers.emplace_back("Location", Url("/echo"));
    m_server.Declare({"/page", std::nullopt, 1}, reply);
    CHttpClient client;
    client.AddPostField(L"f=0");
    client.SetUrl(Url("/page").c_str());
    ASSERT_EQ(client.Perform(), CURLE_OK);
    EXPECT_EQ(Reply(client), test.page);
    long status = 0;
    // The status is read straight from the curl handle, since Perform returns CURLE_OK for all
    // three.
    curl_easy_getinfo(client.m_hCurl, CURLINFO_RESPONSE_CODE, &status);
    EXPECT_EQ(status, test.status);
    EXPECT_EQ(m_server.Requests().size(), 1u);
  }
}

TEST_F(CHttpClientTest, BrokenTransferFailsAndTheLastReplyIsGone) {
  m_server.Declare("/dropped", DeclaredReply::DroppedAfter("BF0123456789", 5));
  CHttpClient client;
  client.SetUrl(Url("/echo").c_str());
  ASSERT_EQ(client.Perform(), CURLE_OK);
  ASSERT_EQ(Reply(client), "ok");

  client.SetUrl(Url("/dropped").c_str());
  EXPECT_EQ(client.Perform(), CURLE_PARTIAL_FILE);
  // DroppedAfter with 5 sends the first five bytes of "BF0123456789" before cutting the
  // connection, and exactly those bytes replace the earlier "ok".
  EXPECT_EQ(Reply(client), "BF012");  // what arrived before the break, never the earlier reply
}

TEST_F(CHttpClientTest, CookiesStayWithTheirClient) {
  CHttpClient exchange;
  exchange.AddPostField(L"serial=123456789&pwd=demo&clientversion=310");
  exchange.SetUrl(WideUrl("/script/update.php"));
  ASSERT_EQ(exchange.Perform(), CURLE_OK);
  // The first exchange sends no cookie; the session cookie it receives is sent with the next
  // request on the same client.
  ASSERT_EQ(exchange.m_pData[0], 'L');

  exchange.ResetPost();
  exchange.AddPostField(L"f=0");
  exchange.SetUrl(WideUrl("/script/get.php"));
  ASSERT_EQ(exchange.Perform(), CURLE_OK);
  EXPECT_EQ(Reply(exchange), "BFhello");

  CHttpClient other;
  other.AddPostField(L"f=0");
  other.SetUrl(WideUrl("/script/get.php"));
  // A new client has no session cookie, so its request is refused with 403.
  ASSERT_EQ(other.Perform(), CURLE_OK);

  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_FALSE(requests[0].HasHeader("Cookie"));
  EXPECT_FALSE(requests[1].CookieValue("KORU_SESSION").empty());
  EXPECT_EQ(requests[1].status, 200);
  EXPECT_FALSE(requests[2].HasHeader("Cookie"));
  EXPECT_EQ(requests[2].status, 403);
}

// 499 bytes of URL fit the buffer; 500 are refused and nothing is sent, not even to the URL set
// before. UTF-8 bytes count, not characters.
TEST_F(CHttpClientTest, OverlongUrlIsRefusedWithoutSending) {
  const std::string base = Url("/echo?");
  // The padding brings the URL to exactly 499 bytes; one more 'a' makes 500.
  const std::string fits = base + std::string(499 - base.size(), 'a');
  const std::string tooLong = fits + "a";
  // 2 bytes per character in UTF-8: under 499 characters, over 499 bytes.
  const std::wstring wideTooLong = Utf8ToWide(base) + std::wstring((500 - base.size() + 1) / 2, L'\u00e9');
  ASSERT_LT(wideTooLong.size(), 499u);

  CHttpClient client;
  client.SetUrl(fits.c_str());
  ASSERT_EQ(client.Perform(), CURLE_OK);
  EXPECT_EQ(m_server.Requests().size(), 1u);

  client.SetUrl(tooLong.c_str());
  EXPECT_EQ(client.Perform(), CURLE_URL_MALFORMAT);
  // Setting a fitting URL between the two does not help, because the overlong one set after it
  // replaces it.
  client.SetUrl(fits.c_str());
  client.SetUrl(wideTooLong);
  EXPECT_EQ(client.Perform(), CURLE_URL_MALFORMAT);
  // A refused Perform also drops the earlier reply, and the server still counts only the first
  // request.
  EXPECT_EQ(client.m_pData, nullptr);
  EXPECT_EQ(m_server.Requests().size(), 1u);
}

TEST_F(CHttpClientTest, OverlongBodyIsRefusedWithoutSending) {
  CHttpClient client;
  client.SetUrl(Url("/echo").c_str());
  // "x=" plus 8189 'a's is 8191 bytes, the longest body that is sent.
  client.AddPostField(L"x=" + std::wstring(8189, L'a'));  // 8191 bytes
  ASSERT_EQ(client.Perform(), CURLE_OK);
  ASSERT_EQ(m_server.Requests().size(), 1u);
  EXPECT_EQ(m_server.Requests()[0].body.size(), 8191u);

  client.ResetPost();
  client.AddPostField(L"x=" + std::wstring(8190, L'a'));  // 8192 bytes
  EXPECT_EQ(client.Perform(), CURLE_BAD_FUNCTION_ARGUMENT);
  client.ResetPost();
  // The body limit counts UTF-8 bytes: "x=" plus 4095 'é's is 2 + 8190 = 8192 bytes, one over the
  // limit.
  client.AddPostField(L"x=" + std::wstring(4095, L'\u00e9'));  // 4097 characters, 8192 bytes
  EXPECT_EQ(client.Perform(), CURLE_BAD_FUNCTION_ARGUMENT);
  EXPECT_EQ(m_server.Requests().size(), 1u);
}

int AbortAfterFirstCall(void* data, double, double, double, double) {
  ++*static_cast<int*>(data);
  // A non-zero return from a libcurl progress callback aborts the transfer, so it is called
  // exactly once.
  return 1;
}

TEST_F(CHttpClientTest, ProgressFunctionCanStopTheTransfer) {
  m_server.Declare("/big", DeclaredReply::Bytes(std::string(100000, 'x')));
  int calls = 0;
  CHttpClient client;
  client.SetProgressFunction(&AbortAfterFirstCall);
  // The counter is set on the curl handle directly, so it reaches the callback as its data
  // pointer.
  curl_easy_setopt(client.m_hCurl, CURLOPT_PROGRESSDATA, &calls);
  client.SetUrl(Url("/big").c_str());
  EXPECT_EQ(client.Perform(), CURLE_ABORTED_BY_CALLBACK);
  EXPECT_EQ(calls, 1);
}

TEST_F(CHttpClientTest, UrlNeverSetFailsWithoutSending) {
  CHttpClient client;
  client.AddPostField(L"f=0");
  // With no URL set, Perform fails and nothing reaches the server.
  EXPECT_NE(client.Perform(), CURLE_OK);
  EXPECT_TRUE(m_server.Requests().empty());
}

// --- proxy ---

class CHttpClientProxyTest : public CHttpClientTest {
 protected:
  // A proxy text of exactly length bytes that names the test proxy, padded with a user name.
  std::wstring ProxyTextOfLength(std::size_t length) const {
    const std::string tail = ":p@127.0.0.1:" + std::to_string(m_proxy.Port());
    const std::string head = "http://";
    // The 'u' padding is the proxy user name and "p" its password. Length must be larger than head
    // and tail together.
    return Utf8ToWide(head + std::string(length - head.size() - tail.size(), 'u') + tail);
  }

  // Sends one request and tells whether it went through the proxy.
  bool WentThroughProxy(CHttpClient& client) {
    const std::size_t before = m_proxy.Targets().size();
    m_server.ClearRequests();
    // ResetPost makes each call send just "f=0", whatever the client sent before.
    client.ResetPost();
    client.AddPostField(L"f=0");
    client.SetUrl(Url("/echo").c_str());
    EXPECT_EQ(client.Perform(), CURLE_OK);
    EXPECT_EQ(Reply(client), "ok");
    // The proxy's target count must rise by exactly one, and the Via header at the server must
    // agree with it.
    const bool viaProxy = m_proxy.Targets().size() == before + 1;
    const auto requests = m_server.Requests();
    EXPECT_EQ(requests.size(), 1u);
    if (!requests.empty()) {
      EXPECT_EQ(requests[0].Header("Via") == "1.1 koru-test-proxy", viaProxy);
    }
    return viaProxy;
  }

  koru::test::ForwardingProxy m_proxy;
};

TEST_F(CHttpClientProxyTest, RequestsGoWhereSetProxySays) {
  const std::string hostPort = "127.0.0.1:" + std::to_string(m_proxy.Port());
  for (const std::string& text : {hostPort, "http://" + hostPort}) {
    SCOPED_TRACE(text);
    CHttpClient client;
    client.SetProxy(Utf8ToWide(text));
    EXPECT_TRUE(WentThroughProxy(client));
    EXPECT_EQ(m_proxy.Targets().back(), Url("/echo"));
  }
  CHttpClient direct;
  EXPECT_FALSE(WentThroughProxy(direct));
}

TEST_F(CHttpClientProxyTest, ProxyTextLimitIs1022Bytes) {
  CHttpClient fits;
  fits.SetProxy(ProxyTextOfLength(1022));
  EXPECT_TRUE(WentThroughProxy(fits));
  // The user name and password reach the proxy as an authorization header.
  EXPECT_FALSE(m_proxy.Authorizations().back().empty());

  CHttpClient tooLong;
  tooLong.SetProxy(ProxyTextOfLength(1023));
  // A 1023-byte text is ignored, so a fresh client sends its request directly.
  EXPECT_FALSE(WentThroughProxy(tooLong));

  // An ignored text leaves the proxy set before in place; so does an empty one.
  fits.SetProxy(ProxyTextOfLength(1023));
  fits.SetProxy(L"");
  EXPECT_TRUE(WentThroughProxy(fits));
}

}  // namespace

namespace {

// Restores the standing limit whatever the test's outcome.
struct ScopedStallLimit {
  explicit ScopedStallLimit(long seconds) { CHttpClient::SetStallLimitForTesting(seconds); }
  // Passing 0 is how the standing limit is restored.
  ~ScopedStallLimit() { CHttpClient::SetStallLimitForTesting(0); }
};

}  // namespace

// A server that stops sending, before its reply or in the middle of it, fails the transfer once the
// limit has passed without progress, instead of holding the caller forever.
TEST_F(CHttpClientTest, StalledTransferFailsAfterTheNoProgressLimit) {
  // With a one-second limit and thirty-second stalls, a stall before the first byte and one after
  // four bytes both end in a timeout long before the server would resume.
  ScopedStallLimit limit(1);
  m_server.Declare("/stall-before", DeclaredReply::StalledBefore("late", std::chrono::seconds(30)));
  m_server.Declare("/stall-after", DeclaredReply::StalledAfter("BF0123456789", 4, std::chrono::seconds(30)));
  for (const char* path : {"/stall-before", "/stall-after"}) {
    CHttpClient client;
    client.SetUrl(Url(path).c_str());
    EXPECT_EQ(client.Perform(), CURLE_OPERATION_TIMEDOUT) << path;
  }
}
