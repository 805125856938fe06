// logsetdir.php and logupload.php: where uploaded logs land, and what never lands anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "tests/server/ServerFixture.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

// Each path relative to root uses forward slashes and includes folders, so "2013/05/b.log" also
// brings "2013" and "2013/05".
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    files.insert(fs::relative(entry.path(), root).generic_string());
  return files;
}

class LogEndpointTest : public ServerFixture {
 protected:
  // Every test starts logged in as 111 with two local logs; a.log holds a zero byte to show
  // content is stored byte for byte.
  LogEndpointTest() {
    dir.Write("card/logs/a.log", std::string("first\0log", 9));
    dir.Write("card/logs/b.log", "second log");
    EXPECT_EQ(Login(m_client, "111").body[0], 'L');
  }

  // The file part always goes first and the name part second, the only order the endpoint accepts
  // (see the upload test below).
  HttpReply SendFile(const std::string& file, const std::string& name) {
    return Upload(m_client, {{"file", "@" + (dir.path() / "card/logs" / file).string()}, {"name", name}});
  }

  CHttpClient m_client;
};

TEST_F(LogEndpointTest, LogsLandUnderTheSerialAndTheLastFolder) {
  // Before any logsetdir the upload lands directly under the serial's folder.
  EXPECT_EQ(SendFile("a.log", "a.log").status, 200);
  EXPECT_EQ(Post(m_client, "/script/logsetdir.php", "dir=2013/05").status, 200);
  EXPECT_EQ(SendFile("b.log", "b.log").status, 200);
  // A name already present is stored beside it with the suffix ~1 rather than overwritten.
  EXPECT_EQ(SendFile("a.log", "b.log").status, 200);  // the same name again is kept beside it

  const fs::path logs = server.LogFolder("111");
  EXPECT_EQ(FilesBelow(logs), (std::set<std::string>{"a.log", "2013", "2013/05", "2013/05/b.log",
                                                     "2013/05/b.log~1"}));
  EXPECT_EQ(dir.Read("server/logs/111/a.log"), std::string("first\0log", 9));
  EXPECT_EQ(dir.Read("server/logs/111/2013/05/b.log"), "second log");
  EXPECT_EQ(dir.Read("server/logs/111/2013/05/b.log~1"), std::string("first\0log", 9));
}

TEST_F(LogEndpointTest, UnsafeFoldersAreRefused) {
  ASSERT_EQ(Post(m_client, "/script/logsetdir.php", "dir=kept").status, 200);
  const auto before = FilesBelow(dir.path());
  // Covers traversal, absolute and drive paths, backslashes, empty segments, a trailing slash, dot
  // or space, and a control character.
  for (const std::string& folder : std::vector<std::string>{"..", "../x", "a/../b", "/abs", "a\\..\\b", "..\\x", "C:/x", "a//b",
                                   "a/", "", ".. ", "a/.", "x\x01y", "a/b."}) {
    SCOPED_TRACE(folder);
    const HttpReply reply = Post(m_client, "/script/logsetdir.php", "dir=" + folder);
    EXPECT_EQ(reply.status, 400);
    EXPECT_NE(reply.body.find("folder"), std::string::npos);
  }
  // A wrong field name is refused too.
  EXPECT_EQ(Post(m_client, "/script/logsetdir.php", "folder=a").status, 400);
  // Nothing was created anywhere under the temporary folder.
  EXPECT_EQ(FilesBelow(dir.path()), before);

  // The session still has the last folder that was accepted.
  EXPECT_EQ(SendFile("b.log", "b.log").status, 200);
  EXPECT_TRUE(fs::exists(server.LogFolder("111") / "kept" / "b.log"));
}

TEST_F(LogEndpointTest, UnsafeFileNamesAreRefused) {
  const auto before = FilesBelow(dir.path());
  for (const std::string& name : std::vector<std::string>{"..", ".", "../x.log", "a/b.log", "a\\b.log", "..\\x.log", "C:x.log", "",
                                 "x.log.", std::string(256, 'n')}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SendFile("a.log", name).status, 400);
  }
  EXPECT_EQ(FilesBelow(dir.path()), before);
}

TEST_F(LogEndpointTest, UploadIsTheFilePartThenTheNamePart) {
  const std::string file = "@" + (dir.path() / "card/logs/a.log").string();
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> parts;
  };
  // Any deviation from exactly a file part followed by a name part is refused with 400.
  const std::vector<Case> cases = {
      {"name first", {{"name", "a.log"}, {"file", file}}},
      {"no name", {{"file", file}}},
      {"no file", {{"name", "a.log"}}},
      {"file part without a file name", {{"file", "text"}, {"name", "a.log"}}},
      {"other part names", {{"log", file}, {"filename", "a.log"}}},
      {"a third part", {{"file", file}, {"name", "a.log"}, {"name", "b.log"}}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(Upload(m_client, test.parts).status, 400);
  }
  // A url-encoded body instead of multipart is refused as well.
  EXPECT_EQ(Post(m_client, "/script/logupload.php", "file=a.log&name=a.log").status, 400);
  // No refused upload created the serial's log folder.
  EXPECT_FALSE(fs::exists(server.LogFolder("111")));
}

TEST_F(LogEndpointTest, UploadNeedsASession) {
  CHttpClient stranger;
  const HttpReply reply =
      Upload(stranger, {{"file", "@" + (dir.path() / "card/logs/a.log").string()}, {"name", "a.log"}});
  EXPECT_EQ(reply.status, 403);
  // Without a session the upload is refused before any logs folder exists.
  EXPECT_FALSE(fs::exists(server.DataRoot() / "logs"));
}

}  // namespace
}  // namespace koru::test
