#include "platform/os/ProcessLaunch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/os/Sleep.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

using koru::test::ScopedCurrentDir;
using koru::test::ScopedEnv;
using koru::test::TempDir;
namespace fs = std::filesystem;

namespace {

struct Call {
  std::string program;
  std::vector<std::string> args;
  bool operator==(const Call&) const = default;
};

// Records every start instead of starting anything, for the object's life.
class RecordingLauncher {
 public:
  explicit RecordingLauncher(bool result = true) {
    SetProcessLauncherForTesting([this, result](const std::string& program, const std::vector<std::string>& args) {
      calls.push_back({program, args});
      return result;
    });
  }
  ~RecordingLauncher() { SetProcessLauncherForTesting(nullptr); }
  std::vector<Call> calls;
};

// The started program runs on its own; wait for the file it writes. The bound only keeps a broken
// start from hanging the test.
bool WaitForFile(const fs::path& file) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    SleepMilliseconds(10);
  }
  return true;
}

// A shell script that records its arguments in `marker` (written under another name and renamed, so
// that the marker appears complete) and then runs `extra`.
void WriteRecorderScript(const fs::path& script, const fs::path& marker, const std::string& extra = "") {
  std::string text = "#!/bin/sh\n";
  text += extra;
  text += "printf '%s|' \"$#\" \"$@\" > '" + marker.string() + ".part' && mv '" + marker.string() + ".part' '" +
          marker.string() + "'\n";
  std::FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
  fs::permissions(script, fs::perms::owner_all);
}

}  // namespace

TEST(ProcessLaunch, ShellOpenHandsAnAbsolutePathToTheDesktopOpener) {
  TempDir card;
  ScopedCurrentDir cwd(card.path());
  const fs::path here = fs::current_path();
  struct Case {
    std::string path;
    std::string handedOver;
  };
  // A relative name that looks like an option or a URL still names the file.
  const Case cases[] = {
      {"manual.pdf", (here / "manual.pdf").string()},
      {"-manual.pdf", (here / "-manual.pdf").string()},
      {"http:manual.pdf", (here / "http:manual.pdf").string()},
      {"docs/my manual.pdf", (here / "docs/my manual.pdf").string()},
      {"/srv/manual.pdf", "/srv/manual.pdf"},
  };
  for (const auto& c : cases) {
    RecordingLauncher launcher;
    EXPECT_TRUE(ShellOpenDocument(c.path));
    EXPECT_EQ(launcher.calls, (std::vector<Call>{{"xdg-open", {c.handedOver}}})) << c.path;
  }
  RecordingLauncher launcher;
  EXPECT_FALSE(ShellOpenDocument(""));
  EXPECT_TRUE(launcher.calls.empty());
}

TEST(ProcessLaunch, StartExecutableNamesTheFileItselfWithItsOneArgument) {
  struct Case {
    std::string path;
    std::string program;
  };
  // A bare name must not be looked up in the search path, where another program of that name may be.
  const Case cases[] = {
      {"new_koru-7", "./new_koru-7"},
      {"-koru", "./-koru"},
      {"bin/new_koru-7", "bin/new_koru-7"},
      {"/media/card/new_koru-7", "/media/card/new_koru-7"},
  };
  for (const auto& c : cases) {
    RecordingLauncher launcher;
    EXPECT_TRUE(StartExecutable(c.path, "/e"));
    EXPECT_EQ(launcher.calls, (std::vector<Call>{{c.program, {"/e"}}})) << c.path;
  }
  RecordingLauncher refusing(false);
  EXPECT_FALSE(StartExecutable("new_koru-7", "/e"));
  EXPECT_EQ(refusing.calls.size(), 1u);
  EXPECT_FALSE(StartExecutable("", "/e"));
  EXPECT_EQ(refusing.calls.size(), 1u);
}

TEST(ProcessLaunch, StartsTheExecutableInTheWorkingDirectoryWithItsArgumentVerbatim) {
  TempDir card;
  ScopedCurrentDir cwd(card.path());
  const std::string hostile = "a b; touch pwned $(touch pwned2) `touch pwned3` * \"'";
  const std::string arguments[] = {"/e", hostile};
  for (size_t i = 0; i < std::size(arguments); ++i) {
    const fs::path marker = card.path() / ("marker" + std::to_string(i));
    WriteRecorderScript(card.path() / "new_koru-7", marker);
    ASSERT_TRUE(StartExecutable("new_koru-7", arguments[i]));
    ASSERT_TRUE(WaitForFile(marker)) << arguments[i];
    EXPECT_EQ(card.Read(marker.filename().string()), "1|" + arguments[i] + "|");
  }
  EXPECT_FALSE(card.Exists("pwned"));
  EXPECT_FALSE(card.Exists("pwned2"));
  EXPECT_FALSE(card.Exists("pwned3"));
}

TEST(ProcessLaunch, StartedProgramRunsDetachedWithoutOurDescriptors) {
  TempDir card;
  // A descriptor of ours without close-on-exec, at a number the shell does not use itself.
  int fd = ::open(card.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, 77), 77);
  ::close(fd);
  const fs::path marker = card.path() / "marker";
  // Field 6 of /proc/PID/stat is the session id; a session leader's equals its pid.
  WriteRecorderScript(card.path() / "child", marker,
                      "set -- $(cat /proc/$$/stat)\n"
                      "if [ \"$6\" = \"$$\" ]; then set -- own-session; else set -- shared-session; fi\n"
                      "if [ -e /proc/$$/fd/77 ]; then set -- \"$1\" fd-inherited; fi\n");
  const bool started = StartExecutable((card.path() / "child").string(), "x");
  ::close(77);
  ASSERT_TRUE(started);
  ASSERT_TRUE(WaitForFile(marker));
  EXPECT_EQ(card.Read("marker"), "1|own-session|");
}

TEST(ProcessLaunch, StartFailsForAMissingOrNonExecutableFile) {
  TempDir card;
  ScopedCurrentDir cwd(card.path());
  EXPECT_FALSE(StartExecutable("new_koru-7", "/e"));
  card.Write("new_koru-7", "#!/bin/sh\ntouch ran\n");
  fs::permissions(card.path() / "new_koru-7", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(StartExecutable("new_koru-7", "/e"));
}

TEST(ProcessLaunch, ShellOpenRunsTheOpenerFromTheSearchPath) {
  TempDir card, bin;
  ScopedCurrentDir cwd(card.path());
  const fs::path marker = card.path() / "opened";
  WriteRecorderScript(bin.path() / "xdg-open", marker);
  const std::string path = std::string(::getenv("PATH") ? ::getenv("PATH") : "/usr/bin:/bin");
  ScopedEnv searchPath("PATH", (bin.path().string() + ":" + path).c_str());
  card.Write("my manual.pdf", "%PDF-1.4\n");
  ASSERT_TRUE(ShellOpenDocument("my manual.pdf"));
  ASSERT_TRUE(WaitForFile(marker));
  EXPECT_EQ(card.Read("opened"), "1|" + (fs::current_path() / "my manual.pdf").string() + "|");
}
