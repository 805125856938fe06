/*
 * Tests what the main window starts when WM_RELAUNCH arrives with wParam 1. A LaunchRecorder swaps
 * in a process launcher that records the program and its arguments instead of starting anything.
 * Each case writes a replacement "new_koru-7" into the card folder: signed with the development
 * key, signed and then altered, signed with a newly made other key, or left unsigned. Only the
 * file signed with the development key is expected to be started, with the single argument "/e".
 */
#include "tests/app/window/MainWindowFixture.h"

#include <mutex>

#include "BuildConfig.h"
#include "app/TaskParams.h"
#include "platform/os/CodeSignature.h"
#include "platform/os/ProcessLaunch.h"
#include "tests/support/Ed25519TestKey.h"

namespace {

struct Launch {
  std::string program;
  std::vector<std::string> args;
};

// Watches what the program starts instead of starting it.
class LaunchRecorder {
 public:
  LaunchRecorder() {
    // The launcher may be called from the window thread, so the list is guarded by the mutex;
    // returning true reports the launch as done.
    SetProcessLauncherForTesting([this](const std::string& program, const std::vector<std::string>& args) {
      std::lock_guard lock(m_mutex);
      m_launches.push_back({program, args});
      return true;
    });
  }
  ~LaunchRecorder() { SetProcessLauncherForTesting({}); }
  std::vector<Launch> Launches() {
    std::lock_guard lock(m_mutex);
    return m_launches;
  }

 private:
  std::mutex m_mutex;
  std::vector<Launch> m_launches;
};

}  // namespace

class RelaunchTest : public MainWindowTest {
 protected:
  // Writes "new_koru-7" as `kind` says, posts the relaunch and returns what was started.
  std::vector<Launch> Relaunch(const std::string& kind) {
    const std::string payload = "#!/bin/sh\necho replacement\n";
    card.Write("new_koru-7", payload);
    if (kind == "signed" || kind == "tampered") {
      EXPECT_TRUE(SignFile(card / "new_koru-7", KORU_DEV_SIGNING_KEY_PATH));
    }
    if (kind == "tampered") {
      std::string bytes = card.Read("new_koru-7");
      // The altered byte comes after signing, so the content differs from what was signed.
      bytes[3] ^= 1;
      card.Write("new_koru-7", bytes);
    }
    if (kind == "other key") {
      auto key = koru::test::MakeEd25519TestKey(card / "other.pem");
      EXPECT_TRUE(SignFile(card / "new_koru-7", key.pemPath));
    }
    // The recorder is made before Open, so the hook is in place before the window can launch
    // anything.
    LaunchRecorder recorder;
    HWND h = Open();
    EXPECT_TRUE(h);
    PostMessage(h, WM_RELAUNCH, 1, 0);
    EXPECT_TRUE(WaitForEnd());
    EXPECT_EQ(m_result, 0);  // the window ends in every case
    return recorder.Launches();
  }
};

TEST_F(RelaunchTest, StartsASignedReplacementWithSwitchE) {
  auto launches = Relaunch("signed");
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].args, std::vector<std::string>{"/e"});
  EXPECT_NE(launches[0].program.find("new_koru-7"), std::string::npos);
}

TEST_F(RelaunchTest, RefusesUnsignedTamperedAndForeignReplacements) {
  for (const char* kind : {"unsigned", "tampered", "other key"}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(Relaunch(kind).empty());
    // Resetting m_ended lets the next Relaunch's WaitForEnd wait for its own window, instead of
    // seeing the end of the previous one.
    m_ended = false;
  }
}
