// The program as a user or a previous program starts it: a real process in a card folder, showing its
// window on the virtual display, talking to the reference server at the program's built-in address.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BuildConfig.h"
#include "platform/os/CodeSignature.h"
#include "server/DataFolderBuilder.h"
#include "server/ReferenceServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramProcesses.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using koru::test::OnBuiltInPort;
using koru::test::ChildProcess;
using koru::test::ProcessesRunning;
using koru::test::ReadWholeFile;
using koru::test::TempDir;
using koru::test::WaitFor;
using namespace std::chrono_literals;

namespace {

class ProcessTest : public ::testing::Test {
 protected:

  // A card whose root holds the program under `name`.
  fs::path InstallProgram(const std::string& name) {
    fs::copy_file(KORU_PROGRAM_PATH, card / name, fs::copy_options::overwrite_existing);
    return card / name;
  }

  void TearDown() override {
    for (pid_t pid : ProcessesRunning(fs::canonical(card.path()) / "koru-7")) ::kill(pid, SIGKILL);
  }

  TempDir card;
  TempDir m_home;
  // The program keeps its per-user key under the configuration folder: a throwaway one here.
  koru::test::ScopedEnv m_config{"XDG_CONFIG_HOME", (m_home.path() / "config").c_str()};
};

}  // namespace

TEST_F(ProcessTest, ReplacementTakesTheProgramsNameWhenThePreviousOneHasEnded) {
  card.Write("koru-7", "the previous program");
  const fs::path replacement = InstallProgram("new_koru-7");
  const std::string newBytes = ReadWholeFile(replacement);
  ChildProcess program(replacement, {"e"}, card.path());
  EXPECT_TRUE(WaitFor([&] { return !card.Exists("new_koru-7") && card.Exists("koru-7"); }, 20s));
  EXPECT_TRUE(ReadWholeFile(card / "koru-7") == newBytes);
  EXPECT_FALSE(card.Exists("old_koru-7"));
  EXPECT_TRUE(program.Running());  // and it runs on, its update started
}

TEST_F(ProcessTest, StaleOldExecutableKeepsEveryName) {
  card.Write("koru-7", "the previous program");
  card.Write("old_koru-7", "left over from an earlier attempt");
  const fs::path replacement = InstallProgram("new_koru-7");
  ChildProcess program(replacement, {"/e"}, card.path());
  // The rename step runs before the window opens; give it well past its 500 ms wait.
  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(program.Running());
  EXPECT_TRUE(card.Exists("new_koru-7"));
  EXPECT_EQ(card.Read("koru-7"), "the previous program");
  EXPECT_EQ(card.Read("old_koru-7"), "left over from an earlier attempt");
}

TEST_F(ProcessTest, BatchModeUpdatesAndEndsByItself) {
  TempDir serverDir;
  koru::server::DataFolderBuilder data(serverDir / "data");
  data.AddUser("123456789", "demo").AddFile("Data\\a.bin", "alpha").AddFile("readme.txt", "hello");
  koru::server::ReferenceServer server(data.Root(), OnBuiltInPort());
  server.Start();
  card.Write("pass.ini", "serial=123456789\r\r\npass=demo\r\r\n");
  const fs::path program = InstallProgram("koru-7");
  ChildProcess process(program, {"-b"}, card.path());
  const auto exitCode = process.WaitForExit(60s);
  ASSERT_TRUE(exitCode.has_value()) << "the program did not end by itself";
  EXPECT_EQ(*exitCode, 0);
  EXPECT_EQ(card.Read("Data/a.bin"), "alpha");
  EXPECT_EQ(card.Read("readme.txt"), "hello");
  EXPECT_TRUE(card.Exists("ver.dat"));
  // The login was saved again, now protected.
  EXPECT_NE(card.Read("pass.ini").find("pass=kp1:"), std::string::npos);
  auto update = server.RequestsTo("/script/update.php");
  ASSERT_EQ(update.size(), 1u);
  EXPECT_NE(update[0].body.find("&batch=1"), std::string::npos);
}

TEST_F(ProcessTest, UpperCaseSwitchIsAnOrdinaryStart) {
  TempDir serverDir;
  koru::server::DataFolderBuilder data(serverDir / "data");
  data.AddUser("123456789", "demo");
  koru::server::ReferenceServer server(data.Root(), OnBuiltInPort());
  server.Start();
  card.Write("pass.ini", "serial=123456789\r\r\npass=demo\r\r\n");
  ChildProcess process(InstallProgram("koru-7"), {"/B"}, card.path());
  std::this_thread::sleep_for(3s);
  EXPECT_TRUE(process.Running());
  EXPECT_TRUE(server.Requests().empty());  // no update started by itself
}

// Process A (batch mode) is offered a newer client, downloads it, and starts it with "/e"; process B
// takes the program's name and runs its own update, interactively.
TEST_F(ProcessTest, ClientUpdateAcrossTwoProcesses) {
  const fs::path release = m_home / "koru-7-release";
  fs::copy_file(KORU_PROGRAM_PATH, release);
  ASSERT_TRUE(SignFile(release, KORU_DEV_SIGNING_KEY_PATH));
  const std::string releaseBytes = ReadWholeFile(release);

  TempDir serverDir;
  koru::server::DataFolderBuilder data(serverDir / "data");
  data.AddUser("123456789", "demo").AddFile("readme.txt", "hello").SetClient(311, releaseBytes, "koru-7");
  koru::server::ReferenceServer server(data.Root(), OnBuiltInPort());
  server.Start();
  card.Write("pass.ini", "serial=123456789\r\r\npass=demo\r\r\n");
  ChildProcess a(InstallProgram("koru-7"), {"b"}, card.path());

  // Once A has fetched the release, the server stops offering it (B reports the same version number,
  // as this build has only one).
  ASSERT_TRUE(WaitFor([&] { return !server.RequestsTo("/client/koru-7").empty(); }, 30s));
  data.SetClient(310, releaseBytes, "koru-7");
  EXPECT_TRUE(a.WaitForExit(20s).has_value()) << "A did not end after the relaunch";

  // B swaps the executables and runs its update (not in batch mode).
  EXPECT_TRUE(WaitFor([&] { return !card.Exists("new_koru-7") && ReadWholeFile(card / "koru-7") == releaseBytes; }, 20s));
  EXPECT_FALSE(card.Exists("old_koru-7"));
  ASSERT_TRUE(WaitFor([&] { return server.RequestsTo("/script/update.php").size() == 2; }, 20s));
  const auto second = server.RequestsTo("/script/update.php")[1];
  EXPECT_EQ(second.body.find("&batch=1"), std::string::npos);
  EXPECT_TRUE(WaitFor([&] { return card.Exists("readme.txt"); }, 20s));
  EXPECT_EQ(ProcessesRunning(fs::canonical(card.path()) / "koru-7").size(), 1u);  // B waits at its box
}
