// The log folder upload against the reference server over loopback, on a temporary card.
#include "logs/LogUpload.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "net/CHttpClient.h"
#include "net/ServerUrl.h"
#include "platform/os/TextConvert.h"
#include "server/DataFolderBuilder.h"
#include "server/DeclaredReply.h"
#include "server/ReferenceServer.h"
#include "tests/logs/ScopedUndeletable.h"
#include "tests/support/TempDir.h"
#include "update/UpdateExchange.h"

namespace {

namespace fs = std::filesystem;
using koru::server::DeclaredReply;
using koru::server::ReplyRule;

// The names of a folder in the order in which the file system enumerates them: the order the upload
// walks in.
std::vector<std::string> Enumerated(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

bool Exists(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }

// The session cookie the update request left in the client's cookie engine.
std::string SessionCookie(CHttpClient& client) {
  curl_slist* cookies = nullptr;
  curl_easy_getinfo(client.m_hCurl, CURLINFO_COOKIELIST, &cookies);
  std::string value;
  for (curl_slist* c = cookies; c; c = c->next) {
    // Netscape format: domain, flag, path, secure, expiry, name, value, separated by tabs.
    std::string line = c->data;
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
      size_t tab = line.find('\t', start);
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    if (fields.size() == 7 && fields[5] == "KORU_SESSION") value = fields[6];
  }
  curl_slist_free_all(cookies);
  return value;
}

class LogUploadTest : public ::testing::Test {
 protected:
  LogUploadTest() {
    m_data.AddUser("111", "demo").AddFile("a.bin", "alpha");
    server.Start();
    SetServerBaseUrlForTesting(server.BaseUrl());
    // The log requests ride on the session that the update request opens on the same client.
    EXPECT_EQ(SendUpdateRequest(client, BuildUpdateRequest(L"111", L"demo", false, false)), 0);
    EXPECT_EQ(ReplyOf(client)[0], 'L');
    server.ClearRequests();
  }

  void Upload(const fs::path& root) {
    g_pUploadClient = &client;
    g_bLogUploadFailed = false;
    UploadLogFolder(Utf8ToWide(root.string()));
    g_pUploadClient = nullptr;
  }

  // What the server heard, one entry per log request: "dir=<folder>" or "file <name>". Every upload is
  // checked for its form on the way: part "file" carrying the name as its file name, then part "name".
  std::vector<std::string> Wire() const {
    std::vector<std::string> wire;
    for (const auto& request : server.Requests()) {
      if (request.path == "/script/logsetdir.php") {
        wire.push_back(request.body);
      } else if (request.path == "/script/logupload.php") {
        EXPECT_EQ(request.parts.size(), 2u);
        if (request.parts.size() != 2) continue;
        EXPECT_EQ(request.parts[0].name, "file");
        EXPECT_EQ(request.parts[1].name, "name");
        EXPECT_EQ(request.parts[0].fileName, request.parts[1].content);
        wire.push_back("file " + request.parts[1].content);
      } else {
        wire.push_back("unexpected " + request.method + " " + request.path);
      }
    }
    return wire;
  }

  // Fills folder with the subfolder "sub" (holding s.log) and files f0.log, f1.log, ... until the file
  // system enumerates at least one file before "sub" and one after it. Returns the folder's names in
  // that order.
  std::vector<std::string> SubfolderBetweenFiles(const fs::path& folder) {
    Write(folder / "sub" / "s.log", "sub log");
    for (int i = 0; i < 64; ++i) {
      Write(folder / ("f" + std::to_string(i) + ".log"), "log " + std::to_string(i));
      const auto order = Enumerated(folder);
      const auto sub = std::find(order.begin(), order.end(), "sub");
      if (sub != order.begin() && sub + 1 != order.end()) return order;
    }
    ADD_FAILURE() << "the file system never put the subfolder between two files";
    return {};
  }

  // The requests expected for a folder with the names of SubfolderBetweenFiles, in that order.
  static std::vector<std::string> WireOf(const std::vector<std::string>& order) {
    std::vector<std::string> wire;
    for (const auto& name : order) {
      if (name == "sub") {
        wire.push_back("dir=sub");
        wire.push_back("file s.log");
      } else {
        wire.push_back("file " + name);
      }
    }
    return wire;
  }

  void Write(const fs::path& file, const std::string& bytes) const {
    m_dir.Write(fs::relative(file, m_dir.path()).string(), bytes);
  }

  koru::test::TempDir m_dir;
  koru::server::DataFolderBuilder m_data{m_dir.path() / "server"};
  koru::server::ReferenceServer server{m_data.Root()};
  CHttpClient client;
  const fs::path card = m_dir.path() / "card";
  const fs::path logs = card / "logs";
};

TEST_F(LogUploadTest, NoLogFolderMakesNoRequest) {
  const fs::path outside = m_dir.path() / "outside";
  Write(outside / "keep.log", "not the card's");
  struct Case {
    const char* name;
    std::function<void(const fs::path& root)> make;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}},
      {"a file named logs", [this](const fs::path& root) { Write(root, "a file"); }},
      {"a link to a folder outside the card",
       [&](const fs::path& root) { fs::create_directory_symlink(outside, root); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = m_dir.path() / ("card" + std::to_string(n++)) / "logs";
    fs::create_directories(root.parent_path());
    c.make(root);
    const bool existed = Exists(root);
    Upload(root);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(Exists(root), existed);
    EXPECT_FALSE(g_bLogUploadFailed);
  }
  EXPECT_EQ(m_dir.Read("outside/keep.log"), "not the card's");
}

TEST_F(LogUploadTest, EmptyRootIsRemovedWithoutARequest) {
  fs::create_directories(logs);
  Upload(logs);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_FALSE(Exists(logs));
  EXPECT_TRUE(Exists(card));
  EXPECT_FALSE(g_bLogUploadFailed);
}

TEST_F(LogUploadTest, OneFileGoesOutAndIsDeletedWithTheRoot) {
  const std::string bytes("line 1\r\n\0\xff", 10);
  Write(logs / "x.log", bytes);
  Upload(logs);
  EXPECT_EQ(Wire(), (std::vector<std::string>{"file x.log"}));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].parts[0].content, bytes);
  EXPECT_EQ(m_dir.Read("server/logs/111/x.log"), bytes);
  EXPECT_FALSE(Exists(logs));
  EXPECT_FALSE(g_bLogUploadFailed);
}

TEST_F(LogUploadTest, EachFolderIsAnnouncedBeforeItsFiles) {
  Write(logs / "a" / "a.log", "in a");
  Write(logs / "a" / "b" / "b.log", "in b");
  // Depth first in the file system's order: within a, the file and the subfolder b may come either way.
  const bool fileFirst = Enumerated(logs / "a").front() == "a.log";
  Upload(logs);
  using Wire_ = std::vector<std::string>;
  EXPECT_EQ(Wire(), (fileFirst ? Wire_{"dir=a", "file a.log", "dir=a/b", "file b.log"}
                              : Wire_{"dir=a", "dir=a/b", "file b.log", "file a.log"}));
  EXPECT_FALSE(Exists(logs));
  EXPECT_FALSE(g_bLogUploadFailed);
}

TEST_F(LogUploadTest, SubfolderMetBetweenTwoFilesOfItsParent) {
  const auto order = SubfolderBetweenFiles(logs);
  ASSERT_FALSE(order.empty());
  Upload(logs);
  // The subfolder is handled whole where it is met; the parent's later files follow without a new
  // folder request.
  EXPECT_EQ(Wire(), WireOf(order));
  EXPECT_FALSE(Exists(logs));
  EXPECT_FALSE(g_bLogUploadFailed);
}

TEST_F(LogUploadTest, FileThatCannotBeDeletedStopsEveryLaterDeletion) {
  const auto order = SubfolderBetweenFiles(logs);
  ASSERT_FALSE(order.empty());
  koru::test::ScopedUndeletable locked(logs / "sub" / "s.log");
  Upload(logs);
  EXPECT_EQ(Wire(), WireOf(order));  // every file is still sent
  EXPECT_TRUE(g_bLogUploadFailed);
  const auto sub = std::find(order.begin(), order.end(), "sub");
  for (auto it = order.begin(); it != sub; ++it) EXPECT_FALSE(Exists(logs / *it)) << *it;
  EXPECT_TRUE(Exists(logs / "sub" / "s.log"));
  for (auto it = sub + 1; it != order.end(); ++it) EXPECT_TRUE(Exists(logs / *it)) << *it;
  EXPECT_TRUE(Exists(logs / "sub"));
}

TEST_F(LogUploadTest, FileTheServerDidNotTakeStaysOnTheCard) {
  struct Case {
    const char* name;
    DeclaredReply reply;
    bool taken;
  };
  const Case cases[] = {
      {"connection dropped", DeclaredReply::DroppedAfter("OK", 0), false},
      {"HTTP 500 page", DeclaredReply::ErrorPage(500, "<html><body>Internal Server Error</body></html>"), false},
      {"HTTP 404 page", DeclaredReply::ErrorPage(404, "<html><body>Not Found</body></html>"), false},
      {"redirection notice", DeclaredReply::Bytes("", 302), false},
      {"HTTP 204", DeclaredReply::Bytes("", 204), true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = m_dir.path() / ("card" + std::to_string(n++)) / "logs";
    for (const char* name : {"f0.log", "f1.log", "f2.log"}) Write(root / name, name);
    const auto order = Enumerated(root);
    server.ClearRequests();
    server.ClearDeclaredReplies();
    // The first file is taken; the second gets the case's answer.
    server.Declare(ReplyRule{"/script/logupload.php", std::nullopt, 1}, DeclaredReply::Bytes("OK"));
    server.Declare(ReplyRule{"/script/logupload.php", std::nullopt, 1}, c.reply);

    Upload(root);
    EXPECT_EQ(Wire(), (std::vector<std::string>{"file " + order[0], "file " + order[1], "file " + order[2]}));
    EXPECT_EQ(g_bLogUploadFailed, !c.taken);
    EXPECT_FALSE(Exists(root / order[0]));
    for (int i : {1, 2}) {
      EXPECT_EQ(Exists(root / order[i]), !c.taken) << order[i];
      if (!c.taken) {
        EXPECT_EQ(m_dir.Read(fs::relative(root / order[i], m_dir.path()).string()), order[i]);
      }
    }
    EXPECT_EQ(Exists(root), !c.taken);
  }
}

TEST_F(LogUploadTest, ServerKeepsEachFileUnderItsFolderAndTheSessionOfTheUpdateRequest) {
  const std::string may("05\0\x01\xfe", 5), june("06 \xe3\x83\xad\xe3\x82\xb0");
  Write(logs / "2013" / "05" / "scan.log", may);
  Write(logs / "2013" / "06" / "scan.log", june);
  const std::string session = SessionCookie(client);
  ASSERT_FALSE(session.empty());
  Upload(logs);

  EXPECT_EQ(m_dir.Read("server/logs/111/2013/05/scan.log"), may);
  EXPECT_EQ(m_dir.Read("server/logs/111/2013/06/scan.log"), june);
  const auto requests = server.Requests();
  EXPECT_EQ(requests.size(), 5u);  // dir=2013, and per month its folder and its file
  for (const auto& request : requests) {
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.status, 200) << request.path << " " << request.reason;
    EXPECT_EQ(request.CookieValue("KORU_SESSION"), session) << request.path;
    EXPECT_EQ(request.Header("User-Agent"), "qmr-updater/1.0");
    const std::string expectedType = request.path == "/script/logsetdir.php" ? "application/x-www-form-urlencoded"
                                                                              : "multipart/form-data";
    EXPECT_EQ(request.Header("Content-Type").substr(0, expectedType.size()), expectedType);
  }
  EXPECT_FALSE(Exists(logs));
}

TEST_F(LogUploadTest, LinksAreNeitherFollowedNorSentNorDeleted) {
  const fs::path outside = m_dir.path() / "outside";
  Write(outside / "secret.log", "not the card's");
  Write(outside / "dir" / "inner.log", "not the card's either");
  Write(logs / "keep.log", "the card's log");
  fs::create_symlink(outside / "secret.log", logs / "file-link");
  fs::create_directory_symlink(outside / "dir", logs / "dir-link");
  fs::create_directory_symlink(".", logs / "loop");  // the log folder itself
  fs::create_symlink(outside / "gone.log", logs / "dangling");

  Upload(logs);
  EXPECT_EQ(Wire(), (std::vector<std::string>{"file keep.log"}));
  EXPECT_FALSE(Exists(logs / "keep.log"));
  for (const char* link : {"file-link", "dir-link", "loop", "dangling"}) EXPECT_TRUE(Exists(logs / link)) << link;
  EXPECT_EQ(m_dir.Read("outside/secret.log"), "not the card's");
  EXPECT_EQ(m_dir.Read("outside/dir/inner.log"), "not the card's either");
  // The links keep the log folder from being removed, which counts as any folder that cannot be.
  EXPECT_TRUE(Exists(logs));
  EXPECT_TRUE(g_bLogUploadFailed);
}

TEST_F(LogUploadTest, RootOfTheProgramAndTheFallbackRoot) {
  EXPECT_EQ(LogFolderRoot(L"/media/card/koru-7"), L"/media/card/logs");
  EXPECT_EQ(LogFolderRoot(L""), L"D:\\logs_2");

  // Without the program's path the fallback is used, a card path below the working directory; the
  // server hears it as the folder 2.
  koru::test::ScopedCurrentDir cwd(m_dir.path());
  Write(m_dir.path() / "D:" / "logs_2" / "r.log", "root log");
  Write(m_dir.path() / "D:" / "logs_2" / "x" / "x.log", "sub log");
  const bool fileFirst = Enumerated(m_dir.path() / "D:" / "logs_2").front() == "r.log";
  g_pUploadClient = &client;
  g_bLogUploadFailed = false;
  UploadLogFolder(LogFolderRoot(L""));
  g_pUploadClient = nullptr;
  using Wire_ = std::vector<std::string>;
  EXPECT_EQ(Wire(), (fileFirst ? Wire_{"dir=2", "file r.log", "dir=2/x", "file x.log"}
                              : Wire_{"dir=2", "dir=2/x", "file x.log", "file r.log"}));
  EXPECT_EQ(m_dir.Read("server/logs/111/2/x/x.log"), "sub log");
  EXPECT_FALSE(Exists(m_dir.path() / "D:" / "logs_2"));
  EXPECT_TRUE(Exists(m_dir.path() / "D:"));
}

}  // namespace
