// koru-sign run as a real process, as a maker runs it on a release.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <vector>

#include "BuildConfig.h"
#include "platform/os/CodeSignature.h"
#include "tests/support/Ed25519TestKey.h"
#include "tests/support/TempDir.h"

extern char** environ;

using koru::test::MakeEd25519TestKey;
using koru::test::TempDir;
namespace fs = std::filesystem;

namespace {

struct ToolRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs the tool with its arguments, waits for it, and returns its exit code with everything it
// printed. If spawning fails, exitCode stays -1 and the output empty; a process ended by a signal
// also keeps -1, but its output is read.
ToolRun RunKoruSign(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> words{KORU_SIGN_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const fs::path log = dir / "koru-sign.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // stdout is opened on a log file that is truncated for each run, and stderr is then duplicated
  // onto it, so both streams land in one file in the order they were written.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ToolRun run;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return run;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.output = dir.Read("koru-sign.log");
  return run;
}

std::string SmallProgram() {
  // The literal is split because a hex escape takes every hex digit that follows, and "\x7FELF"
  // would run on into E and F.
  std::string bytes = "\x7F" "ELF";
  // 5000 more bytes cycling through 0..250, giving a 5004-byte file.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i % 251);
  return bytes;
}

}  // namespace

TEST(KoruSign, SignsWithTheDevelopmentKeySoThatTheBuildAcceptsTheFile) {
  if (!KORU_HAS_DEV_SIGNING_KEY) GTEST_SKIP() << "a release key is configured; its private half is not here";
  TempDir dir;
  const std::string program = SmallProgram();
  dir.Write("new_koru-7", program);
  const std::string file = (dir / "new_koru-7").string();

  // The tool must print the public key the build is configured with, and both the tool and the
  // program's own VerifyCodeSignature must accept the result.
  ToolRun sign = RunKoruSign(dir, {"--key", KORU_DEV_SIGNING_KEY_PATH, file});
  ASSERT_EQ(sign.exitCode, 0) << sign.output;
  EXPECT_NE(sign.output.find(KORU_SIGNING_PUBLIC_KEY_HEX), std::string::npos) << sign.output;
  ToolRun verify = RunKoruSign(dir, {"--verify", file});
  EXPECT_EQ(verify.exitCode, 0) << verify.output;
  EXPECT_TRUE(VerifyCodeSignature(file));

  // Signing again replaces the trailer instead of adding one.
  ASSERT_EQ(RunKoruSign(dir, {"--key", KORU_DEV_SIGNING_KEY_PATH, file}).exitCode, 0);
  const std::string signedBytes = dir.Read("new_koru-7");
  // After two signings the file is one trailer longer than the program, not two.
  EXPECT_EQ(signedBytes.size(), program.size() + kCodeSignatureTrailerSize);
  EXPECT_EQ(RunKoruSign(dir, {"--verify", file}).exitCode, 0);

  std::string tampered = signedBytes;
  // Byte 2500 lies in the program part of the 5004 bytes; XOR with 0x20 flips one bit.
  tampered[2500] = static_cast<char>(tampered[2500] ^ 0x20);
  dir.Write("new_koru-7", tampered);
  verify = RunKoruSign(dir, {"--verify", file});
  EXPECT_EQ(verify.exitCode, 1) << verify.output;
  EXPECT_NE(verify.output.find("NOT valid"), std::string::npos) << verify.output;
  EXPECT_FALSE(VerifyCodeSignature(file));
}

TEST(KoruSign, FileSignedWithAnotherKeyIsRefusedByTheBuild) {
  TempDir dir;
  auto key = MakeEd25519TestKey(dir / "someone-else.pem");
  dir.Write("new_koru-7", SmallProgram());
  const std::string file = (dir / "new_koru-7").string();
  ToolRun sign = RunKoruSign(dir, {"--key", key.pemPath.string(), file});
  ASSERT_EQ(sign.exitCode, 0) << sign.output;
  EXPECT_NE(sign.output.find(key.publicKeyHex), std::string::npos) << sign.output;

  // Without --pubkey the tool checks against the build's key and refuses the file; with the
  // signer's own key, it accepts in either argument order.
  EXPECT_EQ(RunKoruSign(dir, {"--verify", file}).exitCode, 1);
  EXPECT_FALSE(VerifyCodeSignature(file));
  // The same file against its own key.
  ToolRun own = RunKoruSign(dir, {"--verify", "--pubkey", key.publicKeyHex, file});
  EXPECT_EQ(own.exitCode, 0) << own.output;
  EXPECT_EQ(RunKoruSign(dir, {"--pubkey", key.publicKeyHex, "--verify", file}).exitCode, 0);
}

TEST(KoruSign, RefusesWrongUsageAndUnusableInput) {
  TempDir dir;
  auto key = MakeEd25519TestKey(dir / "key.pem");
  const std::string program = SmallProgram();
  dir.Write("new_koru-7", program);
  const std::string file = (dir / "new_koru-7").string();
  // Each of these is a usage error (exit 2): no arguments, a file with no mode, a key with no
  // file, --key with no value, --verify with no file, --verify with --key, --key with --pubkey,
  // two files, and an unknown option.
  const std::vector<std::string> usage[] = {
      {},
      {file},
      {"--key", key.pemPath.string()},
      {"--key"},
      {"--verify"},
      {"--verify", "--key", key.pemPath.string(), file},
      {"--key", key.pemPath.string(), "--pubkey", key.publicKeyHex, file},
      {"--key", key.pemPath.string(), file, file},
      {"--sign", file},
  };
  for (const auto& args : usage) {
    ToolRun run = RunKoruSign(dir, args);
    EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(args) << run.output;
  }
  dir.Write("not-a-key.pem", "hello\n");
  // Unusable input exits 1: a key file that is not PEM, a missing input file, and a public key too
  // short.
  EXPECT_EQ(RunKoruSign(dir, {"--key", (dir / "not-a-key.pem").string(), file}).exitCode, 1);
  EXPECT_EQ(RunKoruSign(dir, {"--key", key.pemPath.string(), (dir / "missing").string()}).exitCode, 1);
  EXPECT_EQ(RunKoruSign(dir, {"--verify", "--pubkey", "1234", file}).exitCode, 1);
  // None of the refused runs may change the program file or create the missing one.
  EXPECT_EQ(dir.Read("new_koru-7"), program);
  EXPECT_FALSE(dir.Exists("missing"));
}
