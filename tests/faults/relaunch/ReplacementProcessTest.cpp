// The real program in batch mode, offered a newer client by the reference server, when the executable
// it downloads is not what the maker signed: it is never started, and the program ends by itself as
// after any relaunch, leaving its own executable as it was.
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
#include "tests/support/Ed25519TestKey.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using koru::test::ChildProcess;
using koru::test::OnBuiltInPort;
using koru::test::ProcessesIn;
using koru::test::ReadWholeFile;
using koru::test::TempDir;
using koru::test::WaitFor;
using namespace std::chrono_literals;

namespace {

constexpr char kMarker[] = "started-by-replacement";

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

class ReplacementProcessTest : public ::testing::Test {
 protected:
  ReplacementProcessTest() {
    data.AddUser("123456789", "demo").AddFile("readme.txt", "hello");
    server.Start();
  }

  void TearDown() override {
    for (pid_t pid : ProcessesIn(fs::canonical(m_card->path()), 0)) ::kill(pid, SIGKILL);
  }

  struct Outcome {
    std::optional<int> exitCode;
    bool started = false;
    std::string ownExecutable;
  };

  // Offers `release` as the newer client to the program in batch mode on a fresh card; what happened.
  Outcome Offer(const std::string& release) {
    m_card.emplace();
    const TempDir& card = *m_card;
    fs::copy_file(KORU_PROGRAM_PATH, card / "koru-7");
    card.Write("pass.ini", "serial=123456789\r\r\npass=demo\r\r\n");
    data.SetClient(std::stoi(KORU_CLIENT_VERSION_NUMBER) + 1, release, "koru-7");
    server.ClearRequests();

    Outcome outcome;
    ChildProcess program(card / "koru-7", {"b"}, card.path());
    outcome.exitCode = program.WaitForExit(60s);
    // The program starts a replacement before it ends, and the replacement's first act is to leave the
    // marker: either the marker is there or the replacement still runs in the card.
    const fs::path folder = fs::canonical(card.path());
    outcome.started = card.Exists(kMarker) || !ProcessesIn(folder, program.Pid()).empty();
    if (outcome.started) WaitFor([&] { return card.Exists(kMarker); }, 10s);
    EXPECT_EQ(server.RequestsTo("/client/koru-7").size(), 1u) << "the release was not downloaded";
    outcome.ownExecutable = ReadWholeFile(card / "koru-7");
    return outcome;
  }

  TempDir m_home;
  koru::test::ScopedEnv m_config{"XDG_CONFIG_HOME", (m_home.path() / "config").c_str()};
  TempDir serverDir;
  koru::server::DataFolderBuilder data{serverDir / "data"};
  koru::server::ReferenceServer server{data.Root(), OnBuiltInPort()};
  std::optional<TempDir> m_card;
};

TEST_F(ReplacementProcessTest, ReplacementThatIsNotTheMakersIsNeverStarted) {
  // A script that leaves the marker and ends before the signature's binary trailer.
  const std::string payload = std::string("#!/bin/sh\necho started > ") + kMarker + "\nexit 0\n";
  const fs::path work = m_home / "work";
  fs::create_directories(work);
  const auto signedBy = [&](const std::string& bytes, const fs::path& key) {
    WriteFile(work / "release", bytes);
    EXPECT_TRUE(SignFile(work / "release", key));
    return ReadWholeFile(work / "release");
  };
  const auto flip = [](std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };
  const auto otherKey = koru::test::MakeEd25519TestKey(work / "other.pem");

  // The control: what the maker signed is started, so the cases below show a refusal.
  if (KORU_HAS_DEV_SIGNING_KEY) {
    const Outcome control = Offer(signedBy(payload, KORU_DEV_SIGNING_KEY_PATH));
    ASSERT_EQ(control.exitCode, std::optional<int>(0));
    ASSERT_TRUE(control.started) << "a properly signed replacement was not started";
  }
  // Every case is built from a file signed with the build's key, or with a key of the test's own
  // where the build's private key is not here (a release build).
  const fs::path buildKey = KORU_HAS_DEV_SIGNING_KEY ? fs::path(KORU_DEV_SIGNING_KEY_PATH) : otherKey.pemPath;
  const std::string good = signedBy(payload, buildKey);
  const size_t trailer = payload.size();
  // Signed while it was only the script's first line; then the rest was put in before the trailer,
  // whose length field still names the signed part.
  const std::string firstLine = "#!/bin/sh\n";
  const std::string signedFirstLine = signedBy(firstLine, buildKey);
  std::string lengthTooShort = signedFirstLine;
  lengthTooShort.insert(firstLine.size(), payload.substr(firstLine.size()));
  // A length field that names more than the file holds.
  std::string lengthTooLong = good;
  const std::uint64_t tooLong = good.size() + 1000;
  for (int i = 0; i < 8; ++i) lengthTooLong[trailer + 64 + i] = static_cast<char>(tooLong >> (8 * i));

  struct Case {
    const char* name;
    std::string release;
  };
  const Case cases[] = {
      {"a payload byte flipped", flip(good, 12)},
      {"the first byte flipped", flip(good, 0)},
      {"a signature byte flipped", flip(good, trailer + 5)},
      {"a length byte flipped", flip(good, trailer + 64)},
      {"the mark of the trailer flipped", flip(good, good.size() - 1)},
      {"the last byte cut off", good.substr(0, good.size() - 1)},
      {"the trailer cut off", payload},
      {"nothing at all", ""},
      {"signed by another key", signedBy(payload, otherKey.pemPath)},
      {"a trailer whose length leaves out code put in before it", lengthTooShort},
      {"a trailer whose length is more than the file", lengthTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Offer(c.release);
    EXPECT_EQ(outcome.exitCode, std::optional<int>(0)) << "the program did not end cleanly by itself";
    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(outcome.ownExecutable == ReadWholeFile(KORU_PROGRAM_PATH)) << "the program's own file changed";
    EXPECT_FALSE(m_card->Exists("old_koru-7"));
  }
}
