// update.php and get.php, and the session that ties them together.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/server/ServerFixture.h"

namespace koru::test {
namespace {

using server::RegistrationState;

// libcurl returns the cookie jar as a list of tab-separated lines that the caller must free; the
// tabs on both sides make the search match the cookie's name field and not a value that merely
// contains the name.
bool HasSessionCookie(CHttpClient& client) {
  curl_slist* cookies = nullptr;
  curl_easy_getinfo(client.m_hCurl, CURLINFO_COOKIELIST, &cookies);
  bool found = false;
  for (curl_slist* c = cookies; c; c = c->next)
    if (std::string(c->data).find("\tKORU_SESSION\t") != std::string::npos) found = true;
  curl_slist_free_all(cookies);
  return found;
}

class UpdateEndpointTest : public ServerFixture {};

// Every case uses a fresh client, so a cookie left from an earlier case cannot make
// HasSessionCookie true.
TEST_F(UpdateEndpointTest, VerdictFollowsCredentialsVersionAndRegistration) {
  struct Case {
    std::string body;
    std::string expected;  // whole reply, or only its first byte when one character long
    bool session;
  };
  // The fixture's client release is 310: version 309 gets this reply, while 310 and 311 do not.
  const std::string clientUrl = "Client Update: " + Url("/client/koru-7.exe");
  // A client update, 'U' and 'P' all open a session; a wrong-case password, an unknown serial and
  // an empty password give 'I' and open none.
  const std::vector<Case> cases = {
      {"serial=111&pwd=demo&clientversion=310", "L", true},
      {"serial=111&pwd=demo&notify=1&batch=1&clientversion=310", "L", true},
      {"serial=111&pwd=demo&clientversion=311", "L", true},
      {"serial=111&pwd=demo&clientversion=309", clientUrl, true},
      {"serial=222&pwd=demo&clientversion=309", clientUrl, true},  // the client update comes first
      {"serial=222&pwd=demo&clientversion=310", "U", true},
      {"serial=333&pwd=demo&notify=1&clientversion=310", "P", true},
      {"serial=111&pwd=Demo&clientversion=310", "I", false},
      {"serial=999&pwd=demo&clientversion=310", "I", false},
      {"serial=111&pwd=&clientversion=310", "I", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.body);
    CHttpClient client;
    const HttpReply reply = Post(client, "/script/update.php", test.body);
    ASSERT_EQ(reply.result, CURLE_OK);
    EXPECT_EQ(reply.status, 200);
    // Asserted before body[0] is read below, so a short reply stops the case instead of reading
    // past the end.
    ASSERT_GE(reply.body.size(), 2u);  // every verdict is at least two bytes
    if (test.expected.size() == 1)
      EXPECT_EQ(reply.body[0], test.expected[0]);
    else
      EXPECT_EQ(reply.body, test.expected);
    EXPECT_EQ(HasSessionCookie(client), test.session);
  }
}

TEST_F(UpdateEndpointTest, FileListIsTheWireFormat) {
  CHttpClient client;
  const HttpReply reply = Login(client, "111");
  // Each record is 248 bytes of name, 4 of size, 15 of stamp, 1 flag byte and 16 of digest:
  // 248+4+15+1+16 = 284, so two files give 4 + 568 = 572 bytes.
  ASSERT_EQ(reply.body.size(), 4u + 2 * 284);
  // With the fixture's two files, the three bytes after the verdict letter read 0, 0, 2.
  EXPECT_EQ(reply.body.substr(0, 4), std::string("L\0\0\x02", 4));

  // MD5("abc") = 900150983cd24fb0d6963f7d28e17f72
  const std::string first = reply.body.substr(4, 284);
  // The 17-character name is padded with 231 NULs to fill the whole 248-byte field.
  EXPECT_EQ(first.substr(0, 248), "Reports\\table.css" + std::string(248 - 17, '\0'));
  // The size field holds 3, the length of "abc".
  EXPECT_EQ(first.substr(248, 4), std::string("\0\0\0\x03", 4));
  // A 15-character stamp fills its field with no terminating NUL.
  EXPECT_EQ(first.substr(252, 15), "201301010000001");
  // The flag byte is AddFile's last argument: 0 for this file, 1 for the second.
  EXPECT_EQ(first[267], '\0');
  EXPECT_EQ(first.substr(268, 16),
            "\x90\x01\x50\x98\x3c\xd2\x4f\xb0\xd6\x96\x3f\x7d\x28\xe1\x7f\x72");

  const std::string second = reply.body.substr(4 + 284, 284);
  // Only the name and its terminating NUL are compared, not the padding that follows.
  EXPECT_EQ(second.substr(0, 18), std::string("Data\\vehicles.dat\0", 18));
  EXPECT_EQ(second.substr(248, 4), std::string("\0\0\0\x04", 4));
  // The one-character stamp "7" is padded with 14 NULs.
  EXPECT_EQ(second.substr(252, 15), "7" + std::string(14, '\0'));
  EXPECT_EQ(second[267], '\x01');
}

TEST_F(UpdateEndpointTest, SizeIsBigEndianOnTheWire) {
  // 0x010203 = 66051 bytes, so each of the three low size bytes differs and any byte-order swap
  // shows; its record is the third one.
  data.AddFile("big.bin", std::string(0x010203, 'x'));
  CHttpClient client;
  const HttpReply reply = Login(client, "111");
  ASSERT_EQ(reply.body.size(), 4u + 3 * 284);
  // Offset 4 + 2*284 + 248 is the size field of the third record.
  EXPECT_EQ(reply.body.substr(4 + 2 * 284 + 248, 4), std::string("\0\x01\x02\x03", 4));
}

// Digests are remembered between logins; a file changed in any way is read again.
TEST_F(UpdateEndpointTest, ListFollowsFilesChangedBetweenLogins) {
  // Returns the first record's digest, or an empty string when the reply is shorter than one
  // record, so the size check below fails cleanly instead of substr throwing.
  auto md5InList = [&](const std::string& serial) {
    CHttpClient client;
    const HttpReply reply = Login(client, serial);
    return reply.body.size() >= 4 + 284 ? reply.body.substr(4 + 268, 16) : std::string();
  };
  const std::string abc = md5InList("111");  // "abc", now remembered
  ASSERT_EQ(abc.size(), 16u);
  EXPECT_EQ(md5InList("111"), abc);

  // Rewritten in place: the same inode and size, another modification time.
  const auto stored = data.Root() / "software" / "Reports" / "table.css";
  std::ofstream(stored, std::ios::binary | std::ios::trunc) << "abd";
  // Moving the time on by 5 s makes it differ even when the rewrite falls within the timestamp
  // resolution of the first write.
  std::filesystem::last_write_time(stored, std::filesystem::last_write_time(stored) + std::chrono::seconds(5));
  // MD5("abd") = 4911e516e5aa21d327512e0c8b197616
  EXPECT_EQ(md5InList("111"), "\x49\x11\xe5\x16\xe5\xaa\x21\xd3\x27\x51\x2e\x0c\x8b\x19\x76\x16");

  // Replaced by another file of another length.
  data.AddFile("Reports\\table.css", "abcd", "201301010000001");
  // The new length 4 appears in the first record's size field, at offset 4 + 248.
  CHttpClient client;
  const HttpReply reply = Login(client, "111");
  EXPECT_EQ(reply.body.substr(4 + 248, 4), std::string("\0\0\0\x04", 4));
}

TEST_F(UpdateEndpointTest, GetServesTheListedFilesOfTheSession) {
  CHttpClient client;
  ASSERT_EQ(Login(client, "111").body[0], 'L');
  // A get.php reply is "BF" followed by the stored content of the record with index f in the
  // session's list.
  EXPECT_EQ(Post(client, "/script/get.php", "f=0").body, "BFabc");
  // Content with NUL and 0xFF bytes comes back whole, since replies are copied by size.
  EXPECT_EQ(Post(client, "/script/get.php", "f=1").body, std::string("BFv\0\xFFw", 6));
  const HttpReply closing = Post(client, "/script/get.php", "f=-1");
  EXPECT_EQ(closing.status, 200);

  // The session keeps the list it was given; a file added later is not part of it.
  data.AddFile("late.txt", "late");
  // Index 2 lies past the two records this session was given; the 404, rather than the 403 a
  // missing session gets, also shows that the session still answers after f=-1.
  EXPECT_EQ(Post(client, "/script/get.php", "f=2").status, 404);
}

TEST_F(UpdateEndpointTest, BadFileRequestsAreRefused) {
  CHttpClient client;
  ASSERT_EQ(Login(client, "111").body[0], 'L');
  // Out-of-range indexes give 404; empty, non-numeric, negative other than -1, repeated, wrongly
  // named or space-prefixed fields give 400.
  for (const std::string body : {"f=2", "f=99999999", "f=x", "f=", "f=-2", "f=1&f=0", "g=1", "f= 1"}) {
    SCOPED_TRACE(body);
    const HttpReply reply = Post(client, "/script/get.php", body);
    EXPECT_EQ(reply.result, CURLE_OK);
    EXPECT_EQ(reply.status, body == "f=2" || body == "f=99999999" ? 404 : 400);
    EXPECT_GT(reply.body.size(), 10u) << "a refusal says why";
  }
}

TEST_F(UpdateEndpointTest, RequestsAfterUpdateNeedItsSession) {
  const std::vector<std::string> paths = {"/script/get.php", "/script/register.php", "/script/logsetdir.php"};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    CHttpClient fresh;
    // logsetdir.php is sent a dir field and the others f=0; without a login each one answers 403
    // and names the session.
    const HttpReply reply = Post(fresh, path, path == "/script/logsetdir.php" ? "dir=a" : "f=0");
    EXPECT_EQ(reply.status, 403);
    EXPECT_NE(reply.body.find("session"), std::string::npos);
  }

  // A failed login opens no session; a forged session id is none either.
  CHttpClient wrong;
  ASSERT_EQ(Post(wrong, "/script/update.php", "serial=111&pwd=x&clientversion=310").body[0], 'I');
  EXPECT_EQ(Post(wrong, "/script/get.php", "f=0").status, 403);
  CHttpClient forged;
  // The cookie is set directly on the client's curl handle with an id that no login issued.
  curl_easy_setopt(forged.m_hCurl, CURLOPT_COOKIE, "KORU_SESSION=00112233445566778899aabbccddeeff");
  EXPECT_EQ(Post(forged, "/script/get.php", "f=0").status, 403);

  // A session without a file list has nothing to fetch.
  CHttpClient unregistered;
  // An unregistered user still gets a session, as the verdict table shows, but no file list to
  // fetch from.
  ASSERT_EQ(Login(unregistered, "222").body[0], 'U');
  EXPECT_EQ(Post(unregistered, "/script/get.php", "f=0").status, 409);
}

TEST_F(UpdateEndpointTest, MalformedUpdateRequestsAreRefused) {
  struct Case {
    std::string body;
    long status;
  };
  // Sent through Raw, so the bodies reach the server exactly as written: no body, a missing
  // version, a non-integer version, an unknown field, a repeated field, a non-numeric notify, a
  // field without '=', and a body too large (413).
  const std::vector<Case> cases = {
      {"", 400},
      {"serial=111&pwd=demo", 400},
      {"serial=111&pwd=demo&clientversion=3.1", 400},
      {"serial=111&pwd=demo&clientversion=310&extra=1", 400},
      {"serial=111&serial=111&pwd=demo&clientversion=310", 400},
      {"serial=111&pwd=demo&notify=yes&clientversion=310", 400},
      {"serial=111&pwd=demo&clientversion", 400},
      {"serial=111&pwd=demo&clientversion=310&pad=" + std::string(8200, 'x'), 413},
  };
  for (const auto& test : cases) {
    // The trace is cut to 60 characters so the 8200-byte case does not flood the output.
    SCOPED_TRACE(test.body.substr(0, 60));
    const HttpReply reply = Raw("POST", "/script/update.php", test.body);
    EXPECT_EQ(reply.status, test.status);
    // On an empty body, body[0] reads as '\0', so a refusal with no body also passes.
    EXPECT_NE(reply.body[0], 'L');
  }
  EXPECT_EQ(Raw("GET", "/script/update.php", "").status, 405);
  EXPECT_EQ(Raw("POST", "/script/nothing.php", "a=1").status, 404);
  // A multipart body is refused with 400, even on the right path with POST.
  EXPECT_EQ(Raw("POST", "/script/update.php", "--x--", "multipart/form-data; boundary=x").status, 400);
}

TEST_F(UpdateEndpointTest, ClientExecutableIsServedAsStored) {
  CHttpClient exchange;
  const HttpReply verdict = Login(exchange, "111", "300");
  // rfind with position 0 can only match at the start, so this tests for a prefix.
  ASSERT_EQ(verdict.body.rfind("Client Update: http://", 0), 0u);
  CHttpClient download;
  // substr(15) drops "Client Update: " and leaves only the URL; a second client is used so that no
  // session cookie goes with the download.
  const HttpReply executable = Get(download, verdict.body.substr(15));
  EXPECT_EQ(executable.result, CURLE_OK);
  EXPECT_EQ(executable.body, std::string("MZ\x90\0client", 10));
  EXPECT_EQ(server.Requests().back().method, "GET");
  EXPECT_FALSE(server.Requests().back().HasHeader("Cookie"));
  EXPECT_EQ(Get(download, Url("/client/other.exe")).status, 404);
  // A path that climbs out of the client folder is answered like any unknown file.
  EXPECT_EQ(Get(download, Url("/client/../users.json")).status, 404);
}

// The server's software.json is overwritten directly; a listed path that leads out of the folder
// and has no storedAs makes the login fail with 500 and name the missing key.
TEST_F(UpdateEndpointTest, UnusableDataFolderIsAServerError) {
  // A listed path that is no place in the data folder needs a storedAs name.
  std::ofstream(server.DataRoot() / "software.json")
      << R"({"files":[{"path":"..\\..\\users.json","stamp":"1","catalogueCheck":0}]})";
  CHttpClient client;
  HttpReply reply = Login(client, "111");
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("storedAs"), std::string::npos);

  // Truncated JSON also gives 500, and the message names the file.
  std::ofstream(server.DataRoot() / "software.json") << "{\"files\": [";
  reply = Login(client, "111");
  EXPECT_EQ(reply.status, 500);
  EXPECT_NE(reply.body.find("software.json"), std::string::npos);
}

// A client must refuse such a path; the server lists it as given and serves the stored content.
TEST_F(UpdateEndpointTest, UnsafeListedPathIsServedFromItsStoredName) {
  // The record carries the listed path "..\evil.txt" verbatim, while get.php reads the content
  // from the stored name.
  data.AddFileStoredAs("..\\evil.txt", "evil.txt", "payload");
  CHttpClient client;
  const HttpReply reply = Login(client, "111");
  ASSERT_EQ(reply.body.size(), 4u + 3 * 284);
  EXPECT_EQ(reply.body.substr(4 + 2 * 284, 12), std::string("..\\evil.txt\0", 12));
  EXPECT_EQ(Post(client, "/script/get.php", "f=2").body, "BFpayload");
}

}  // namespace
}  // namespace koru::test
