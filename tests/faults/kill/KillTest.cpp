// The real program in batch mode, updating a card of a few hundred files from the reference server,
// killed (SIGKILL) at random moments. After every kill each card file holds either its content from
// before the update or its new content, "ver.dat" is the old catalogue or the complete new one, no log
// is lost; and the next run completes and leaves the card as the server's tree says, with no
// temporary file anywhere.
//
// KORU_KILL_COUNT sets how many kills to make (10 unless set), KORU_KILL_SEED the seed of the random
// moments (printed, so that a failing series can be run again); scripts/kill-test.sh runs long series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "BuildConfig.h"
#include "platform/os/DataProtection.h"
#include "server/DataFolderBuilder.h"
#include "server/FileListReply.h"
#include "server/ReferenceServer.h"
#include "tests/faults/FaultSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramProcesses.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"
#include "update/FileEntry.h"

namespace fs = std::filesystem;
using koru::server::FileListRecord;
using koru::test::ChildProcess;
using koru::test::OnBuiltInPort;
using koru::test::TempDir;
using namespace std::chrono_literals;

namespace {

constexpr char kSerial[] = "123456789";
const std::string kOldLogin = "serial=123456789\r\r\npass=demo\r\r\n";

std::string OnCard(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Bytes that differ from file to file and from version to version.
std::string Content(const std::string& what, size_t size) {
  std::string s;
  s.reserve(size);
  std::uint32_t x = static_cast<std::uint32_t>(std::hash<std::string>{}(what));
  while (s.size() < size) {
    x = x * 1664525u + 1013904223u;
    s.push_back(static_cast<char>(x >> 24));
  }
  return s;
}

// The catalogue bytes of a list: each record in its in-memory form, as "ver.dat" holds it.
std::string CatalogueOf(const std::vector<FileListRecord>& records) {
  std::string bytes;
  for (const auto& r : records) {
    const std::string wire = koru::server::EncodeFileRecord(r);
    const auto entry = DecodeFileEntry(reinterpret_cast<const std::uint8_t*>(wire.data()));
    bytes.append(reinterpret_cast<const char*>(&*entry), sizeof(FileEntry));
  }
  return bytes;
}

struct Listed {
  std::string path;  // as listed
  std::string content;
  std::string stamp;
  int catalogueCheck = 0;
  std::optional<std::string> old;  // the card's copy before the update
};

std::optional<int> EnvNumber(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return static_cast<int>(std::strtoul(value, nullptr, 10));
}

}  // namespace

class KillTest : public ::testing::Test {
 protected:
  // The server's tree and the card as an earlier update left it: a third of the files older, a third
  // already up to date, a third missing; the stylesheet with copies below "Reports"; files the list
  // does not name; and a log tree.
  KillTest() {
    for (int g = 0; g < 10; ++g) {
      for (int i = 0; i < 30; ++i) {
        const std::string path = "Data\\G" + std::to_string(g) + "\\f" + std::to_string(i) + ".bin";
        const size_t size = i % 10 == 0 ? 300000 : 200 + static_cast<size_t>((g * 31 + i * 17) % 7000);
        Listed f{path, Content("new " + path, size), "2025" + std::to_string(g * 100 + i), i % 3 == 0 ? 1 : 0, {}};
        const int state = (g * 30 + i) % 3;
        if (state == 0) f.old = Content("old " + path, size / 2 + 10);
        if (state == 1) f.old = f.content;
        m_files.push_back(f);
      }
    }
    m_files.push_back({"readme.txt", "new readme\n", "2", 0, std::string("old readme\n")});
    m_oldMaster = "/* old */ " + Content("old css", 60000);
    m_files.push_back({"Reports\\table.css", "/* new */ " + Content("new css", 60000), "3", 1, m_oldMaster});
    m_newMaster = m_files.back().content;

    std::vector<FileListRecord> oldCatalogue;
    std::vector<FileListRecord> newCatalogue;
    for (const Listed& f : m_files) {
      data.AddFile(f.path, f.content, f.stamp, f.catalogueCheck);
      newCatalogue.push_back({f.path, static_cast<std::uint32_t>(f.content.size()), f.stamp,
                              static_cast<std::uint8_t>(f.catalogueCheck), koru::server::Md5Of(f.content)});
      // The old catalogue proves the files that are up to date; the older copies carry older stamps.
      if (f.old && f.catalogueCheck)
        oldCatalogue.push_back({f.path, static_cast<std::uint32_t>(f.old->size()),
                                *f.old == f.content ? f.stamp : "old", 1, koru::server::Md5Of(*f.old)});
    }
    m_oldCatalogue = CatalogueOf(oldCatalogue);
    m_newCatalogue = CatalogueOf(newCatalogue);
    data.AddUser(kSerial, "demo");

    m_program = koru::test::ReadWholeFile(KORU_PROGRAM_PATH);
    for (const Listed& f : m_files) {
      if (f.old) m_old[OnCard(f.path)] = *f.old;
      m_new[OnCard(f.path)] = f.content;
    }
    for (int r = 0; r < 40; ++r) m_copies.push_back("Reports/R" + std::to_string(r) + "/table.css");
    m_copies.push_back("Reports/R0/Deep/table.css");
    m_copies.push_back("AppData/KDX/Reports/table.css");
    for (const auto& copy : m_copies) {
      m_old[copy] = m_oldMaster;
      m_new[copy] = m_newMaster;
    }
    for (const auto& [path, content] : std::map<std::string, std::string>{
             {"Stale/keep.dat", "not listed"}, {"Data/G0/unlisted.bin", "not listed either"},
             {"Reports/R1/other.css", "another stylesheet"}, {"koru-7", m_program}}) {
      m_old[path] = content;
      m_new[path] = content;
    }
    m_old["ver.dat"] = m_oldCatalogue;
    m_new["ver.dat"] = m_newCatalogue;
    server.Start();
  }

  // Puts the card back as the earlier update left it, with this round's logs.
  void WriteOldCard(int round) {
    fs::remove_all(card.path());
    fs::create_directories(card.path());
    for (const auto& [path, content] : m_old) card.Write(path, content);
    fs::permissions(card / "koru-7", fs::perms::owner_exec, fs::perm_options::add);
    card.Write("pass.ini", kOldLogin);
    m_logs.clear();
    for (const char* log : {"2024/a.log", "2024/b.log", "c.log", "2025/05/d.log"})
      m_logs[std::string("logs/") + log] = "log " + std::string(log) + " of round " + std::to_string(round);
    for (const auto& [path, content] : m_logs) card.Write(path, content);
  }

  // A saved login the program wrote: the serial number and the password in protected form.
  static bool IsNewLogin(const std::string& file) {
    const std::string head = "serial=123456789\r\r\npass=";
    if (!file.starts_with(head) || !file.ends_with("\r\r\n")) return false;
    const auto password = UnprotectText(file.substr(head.size(), file.size() - head.size() - 3));
    return password == std::optional<std::string>("demo");
  }

  bool StoredAtServer(const std::string& name, const std::string& content) const {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(server.LogFolder(kSerial), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file() && it->path().filename().string().starts_with(name) &&
          koru::test::ReadWholeFile(it->path()) == content)
        return true;
    }
    return false;
  }

  // What a kill may leave: every file old or new, temporaries aside; every log on the card or taken.
  void ExpectOldOrNew(const std::string& when) {
    SCOPED_TRACE(when);
    for (const auto& [path, content] : koru::test::FolderContent(card.path())) {
      if (content == "<folder>") continue;
      const std::string name = fs::path(path).filename().string();
      if (name.starts_with(".") && name.find(".tmp-") != std::string::npos) continue;
      if (path == "pass.ini") {
        EXPECT_TRUE(content == kOldLogin || IsNewLogin(content)) << "pass.ini is neither the old nor a new login";
      } else if (m_logs.count(path)) {
        EXPECT_TRUE(content == m_logs[path]) << path << " changed";
      } else if (m_new.count(path)) {
        const bool isOld = m_old.count(path) && content == m_old[path];
        EXPECT_TRUE(isOld || content == m_new[path])
            << path << " is neither its old nor its new content (" << content.size() << " bytes)";
      } else {
        ADD_FAILURE() << "unexpected file " << path;
      }
    }
    for (const auto& [path, content] : m_logs) {
      if (!card.Exists(path)) {
        EXPECT_TRUE(StoredAtServer(fs::path(path).filename().string(), content)) << path << " was lost";
      }
    }
  }

  // What a completed run leaves: the server's tree, the catalogue of its list, the login saved, the
  // stylesheet copied through, the logs at the server, and nothing else.
  void ExpectUpdated(const std::string& when) {
    SCOPED_TRACE(when);
    auto onCard = koru::test::FolderContent(card.path());
    std::erase_if(onCard, [](const auto& entry) { return entry.second == "<folder>"; });
    for (const auto& [path, content] : m_new) {
      const auto it = onCard.find(path);
      if (it == onCard.end()) ADD_FAILURE() << path << " is missing";
      else EXPECT_TRUE(it->second == content) << path << " is not its new content";
    }
    ASSERT_TRUE(onCard.count("pass.ini"));
    EXPECT_TRUE(IsNewLogin(onCard["pass.ini"]));
    for (const auto& [path, content] : onCard)
      if (!m_new.count(path) && path != "pass.ini") ADD_FAILURE() << "left on the card: " << path;
    EXPECT_FALSE(card.Exists("logs"));
    for (const auto& [path, content] : m_logs)
      EXPECT_TRUE(StoredAtServer(fs::path(path).filename().string(), content)) << path << " was lost";
  }

  // Runs the program to its end; false when it did not end by itself in time.
  bool RunToEnd() {
    server.ClearRequests();
    ChildProcess program(card / "koru-7", {"b"}, card.path());
    const auto exitCode = program.WaitForExit(120s);
    EXPECT_EQ(exitCode, std::optional<int>(0)) << "the run did not end by itself";
    return exitCode == std::optional<int>(0);
  }

  // When to kill: once the server has seen `requests` requests (0: at once), or once it has seen the
  // closing notice (the end of the run: stylesheet copies, the login, the catalogue); then `delay`.
  struct Moment {
    size_t requests = 0;
    bool afterClosingNotice = false;
    std::chrono::microseconds delay{0};

    std::string Describe() const {
      return (afterClosingNotice ? std::string("the closing notice") : "request " + std::to_string(requests)) +
             " + " + std::to_string(delay.count()) + " us";
    }
  };

  bool Reached(const Moment& moment) const {
    const auto requests = server.Requests();
    if (!moment.afterClosingNotice) return requests.size() >= moment.requests;
    return std::any_of(requests.begin(), requests.end(), [](const auto& r) { return r.body == "f=-1"; });
  }

  // Starts the program and kills it at the moment; false when the run ended before it could be killed.
  bool RunAndKill(const Moment& moment) {
    server.ClearRequests();
    ChildProcess program(card / "koru-7", {"b"}, card.path());
    // Looked at often, so that the kill follows the moment closely.
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (!Reached(moment) && program.Running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(200us);
    std::this_thread::sleep_for(moment.delay);
    if (!program.Running()) return false;
    program.Kill();
    return true;
  }

  TempDir m_home;
  koru::test::ScopedEnv m_config{"XDG_CONFIG_HOME", (m_home.path() / "config").c_str()};
  TempDir serverDir;
  koru::server::DataFolderBuilder data{serverDir / "data"};
  koru::server::ReferenceServer server{data.Root(), OnBuiltInPort()};
  TempDir card;

  std::vector<Listed> m_files;
  std::map<std::string, std::string> m_old;  // card path -> content before the update
  std::map<std::string, std::string> m_new;  // card path -> content after it
  std::map<std::string, std::string> m_logs;
  std::vector<std::string> m_copies;
  std::string m_oldMaster, m_newMaster, m_oldCatalogue, m_newCatalogue, m_program;
};

TEST_F(KillTest, EveryKillLeavesOldOrNewFilesAndTheNextRunCompletes) {
  ASSERT_GE(m_files.size(), 300u);
  const int wanted = EnvNumber("KORU_KILL_COUNT").value_or(10);
  const unsigned seed = static_cast<unsigned>(EnvNumber("KORU_KILL_SEED").value_or(std::random_device{}()));
  std::cout << "kill series: " << wanted << " kills, seed " << seed << " (KORU_KILL_SEED)" << std::endl;
  std::mt19937 random(seed);

  // A whole run first: how many requests an update from the old card makes, the span to kill in.
  WriteOldCard(0);
  ASSERT_TRUE(RunToEnd());
  ExpectUpdated("the first whole run");
  const size_t span = server.Requests().size();
  ASSERT_GT(span, m_files.size() / 2);

  int kills = 0;
  int completed = 0;
  for (int round = 1; kills < wanted && round <= 3 * wanted; ++round) {
    WriteOldCard(round);
    // One to three kills in a row on the same card, each at its own moment, then a run to the end.
    const int inRound = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < inRound && kills < wanted; ++k) {
      // Mostly anywhere in the exchange; now and then at the start, or at the end of the run.
      Moment moment;
      const unsigned kind = random() % 20;
      if (kind >= 16) moment.afterClosingNotice = true;
      else if (kind > 0) moment.requests = 1 + random() % span;
      moment.delay = std::chrono::microseconds(random() % (kind == 0 ? 300000 : 30000));
      const std::string when = "round " + std::to_string(round) + ", kill after " + moment.Describe();
      if (!RunAndKill(moment)) {
        ++completed;
        break;
      }
      ++kills;
      ExpectOldOrNew(when);
      if (HasFailure()) {
        std::cout << "failed at " << when << ", seed " << seed << std::endl;
        return;
      }
    }
    ASSERT_TRUE(RunToEnd());
    ExpectUpdated("round " + std::to_string(round) + ", the run after the kills");
    EXPECT_EQ(koru::test::TemporaryFilesBelow(card.path()), std::vector<std::string>{});
    if (HasFailure()) {
      std::cout << "failed in round " << round << ", seed " << seed << std::endl;
      return;
    }
  }
  std::cout << kills << " kills, " << completed << " runs that ended before their kill" << std::endl;
  EXPECT_EQ(kills, wanted);
}
