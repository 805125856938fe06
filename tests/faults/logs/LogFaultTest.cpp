// The server failing in the middle of the log upload. Whatever fails, and from whichever file on, no
// log is lost: every file of the card's log tree is afterwards still on the card, unchanged, or the
// server has taken it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "logs/LogUpload.h"
#include "net/CHttpClient.h"
#include "net/ServerUrl.h"
#include "platform/os/TextConvert.h"
#include "server/DataFolderBuilder.h"
#include "server/DeclaredReply.h"
#include "server/ReferenceServer.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "update/UpdateExchange.h"

namespace fs = std::filesystem;
using koru::server::DeclaredReply;
using koru::server::ReplyRule;
using namespace std::chrono_literals;

namespace {

constexpr char kSerial[] = "111";

// Eight logs in a root, two folders below it and one below those; the names are unique, so that a log
// is found at the server by its name and content whichever folder it went to.
const std::map<std::string, std::string> kLogs = {
    {"a.log", "root log a"},
    {"b.log", std::string(200000, 'b')},
    {"2013/c.log", "log c of 2013"},
    {"2013/d.log", std::string(70000, 'd')},
    {"2013/05/e.log", "log e of May"},
    {"2013/05/f.log", "log f of May"},
    {"2014/g.log", "log g of 2014"},
    {"2014/h.log", std::string(1000, 'h')},
};

// One card, one server, one client that has made the update request whose session the log requests
// ride on.
class Session {
 public:
  Session() {
    m_data.AddUser(kSerial, "demo").AddFile("a.bin", "alpha");
    server.Start();
    SetServerBaseUrlForTesting(server.BaseUrl());
    EXPECT_EQ(SendUpdateRequest(client, BuildUpdateRequest(L"111", L"demo", false, false)), 0);
    server.ClearRequests();
    for (const auto& [name, content] : kLogs) m_dir.Write("card/logs/" + name, content);
  }

  void Upload() {
    g_pUploadClient = &client;
    g_bLogUploadFailed = false;
    UploadLogFolder(Utf8ToWide(logs.string()));
    g_pUploadClient = nullptr;
  }

  // The names of the logs in the order in which they went out.
  std::vector<std::string> Sent() const {
    std::vector<std::string> names;
    for (const auto& r : server.RequestsTo("/script/logupload.php"))
      if (r.parts.size() == 2) names.push_back(r.parts[1].content);
    return names;
  }

  // Whether the server keeps a log of this name and content, in whatever folder.
  bool StoredAtServer(const std::string& name, const std::string& content) const {
    std::error_code ec;
    const fs::path folder = server.LogFolder(kSerial);
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      const std::string stored = it->path().filename().string();
      if (!it->is_regular_file() || stored.rfind(name, 0) != 0) continue;
      if (koru::test::ReadWholeFile(it->path()) == content) return true;
    }
    return false;
  }

  koru::test::TempDir m_dir;
  koru::server::DataFolderBuilder m_data{m_dir.path() / "server"};
  koru::server::ReferenceServer server{m_data.Root()};
  CHttpClient client;
  const fs::path logs = m_dir.path() / "card" / "logs";
};

std::string BaseName(const std::string& path) { return fs::path(path).filename().string(); }

// The log tree afterwards: every log is on the card as it was, or was taken: acknowledged by the
// server (the first `acknowledged` uploads) or kept by it.
void ExpectNoLogLost(const Session& s, size_t acknowledged) {
  const auto sent = s.Sent();
  const std::set<std::string> acknowledgedNames(sent.begin(), sent.begin() + std::min(acknowledged, sent.size()));
  const auto onCard = koru::test::FolderContent(s.logs);
  for (const auto& [path, content] : kLogs) {
    const auto it = onCard.find(path);
    if (it != onCard.end()) {
      EXPECT_TRUE(it->second == content) << path << " changed on the card";
      continue;
    }
    EXPECT_TRUE(acknowledgedNames.count(BaseName(path)) > 0 || s.StoredAtServer(BaseName(path), content))
        << path << " is neither on the card nor at the server";
  }
}

}  // namespace

TEST(LogFaultTest, ServerFailingFromAnyFileOnLosesNoLog) {
  CHttpClient::SetStallLimitForTesting(1);
  const DeclaredReply errorPage = DeclaredReply::ErrorPage(500, "<html><body>Internal Server Error</body></html>");
  const DeclaredReply dropped = DeclaredReply::DroppedAfter("OK", 0);
  const DeclaredReply stalled = DeclaredReply::StalledBefore("OK", 20s);
  struct Fault {
    const char* name;
    const DeclaredReply* reply;
    int times;  // -1: every upload from the failing one on
  };
  const Fault faults[] = {
      {"HTTP 500 pages", &errorPage, -1},
      {"one HTTP 500 page", &errorPage, 1},
      {"connections dropped", &dropped, -1},
      {"one connection dropped", &dropped, 1},
      {"one stall past the no-progress limit", &stalled, 1},
  };
  for (const Fault& fault : faults) {
    for (size_t failing : {size_t{0}, size_t{3}, kLogs.size() - 1}) {
      SCOPED_TRACE(std::string(fault.name) + " from upload " + std::to_string(failing));
      Session s;
      // The uploads before the failing one are acknowledged without being kept, so that the failing
      // one is exactly the one meant; after a single failure the server's own endpoint takes the rest.
      if (failing > 0)
        s.server.Declare(ReplyRule{"/script/logupload.php", std::nullopt, static_cast<int>(failing)},
                         DeclaredReply::Bytes("OK"));
      s.server.Declare(ReplyRule{"/script/logupload.php", std::nullopt, fault.times}, *fault.reply);
      s.Upload();

      EXPECT_EQ(s.Sent().size(), kLogs.size());  // a failure does not stop the others from going out
      EXPECT_TRUE(g_bLogUploadFailed);
      ExpectNoLogLost(s, failing);
      // The logs taken before the failure are gone from the card: the upload did its work up to there.
      const auto sent = s.Sent();
      for (size_t i = 0; i < failing; ++i) {
        for (const auto& [path, content] : kLogs) {
          if (BaseName(path) == sent[i]) {
            EXPECT_FALSE(fs::exists(s.logs / path)) << path;
          }
        }
      }
    }
  }
  CHttpClient::SetStallLimitForTesting(0);
}

TEST(LogFaultTest, FolderRequestRefusedMidwayLosesNoLog) {
  Session s;
  s.server.Declare(ReplyRule{"/script/logsetdir.php", "dir=2013/05", -1},
                   DeclaredReply::ErrorPage(500, "<html><body>Internal Server Error</body></html>"));
  s.Upload();
  EXPECT_EQ(s.Sent().size(), kLogs.size());
  ExpectNoLogLost(s, 0);
}

// The server goes away altogether while the logs go out: it stops (its port closes) while it holds
// back its answer to one upload. The uploads before were acknowledged; the rest stays on the card.
TEST(LogFaultTest, ServerGoneMidwayLosesNoLog) {
  for (size_t before : {size_t{0}, size_t{4}}) {
    SCOPED_TRACE("server gone after " + std::to_string(before) + " uploads");
    Session s;
    if (before > 0)
      s.server.Declare(ReplyRule{"/script/logupload.php", std::nullopt, static_cast<int>(before)},
                       DeclaredReply::Bytes("OK"));
    s.server.Declare(ReplyRule{"/script/logupload.php", std::nullopt, 1}, DeclaredReply::StalledBefore("OK", 60s));
    std::atomic<bool> done{false};
    std::thread stopper([&] {
      koru::test::WaitFor([&] { return done || s.server.RequestsTo("/script/logupload.php").size() > before; }, 30s);
      s.server.Stop();
    });
    s.Upload();
    done = true;
    stopper.join();
    EXPECT_TRUE(g_bLogUploadFailed);
    ExpectNoLogLost(s, before);
    // Nothing reached the server after it went: every log from the held one on is still on the card.
    const auto left = koru::test::FolderContent(s.logs);
    EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const auto& e) { return e.second != "<folder>"; }),
              static_cast<std::ptrdiff_t>(kLogs.size() - before));
  }
}
