/*
 * Finds processes by reading a named symlink of each numeric /proc entry and passing the process
 * id and the link's target to a matcher. ProcessesRunning matches the executable and ProcessesIn
 * the working directory. A process whose link cannot be read, because it has ended or is not
 * accessible, is skipped without error. BuiltInServerPort takes the port from the build's server
 * URL.
 */
#include "tests/support/ProgramProcesses.h"

#include <unistd.h>

#include <functional>
#include <regex>

#include "BuildConfig.h"

namespace fs = std::filesystem;

namespace koru::test {

namespace {

// Every process whose /proc link `link` ("exe", "cwd") names a path that `match` accepts.
std::vector<pid_t> ProcessesWhose(const char* link, const std::function<bool(pid_t, const fs::path&)>& match) {
  std::vector<pid_t> pids;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    // Entries such as "self" are skipped, so stoi only ever sees digits.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    const fs::path target = fs::read_symlink(entry.path() / link, linkError);
    const pid_t pid = static_cast<pid_t>(std::stoi(name));
    if (!linkError && match(pid, target)) pids.push_back(pid);
  }
  return pids;
}

}  // namespace

int BuiltInServerPort() {
  std::smatch m;
  const std::string url = KORU_SERVER_URL;
  return std::regex_search(url, m, std::regex(":(\\d+)")) ? std::stoi(m[1]) : 80;
}

std::vector<pid_t> ProcessesRunning(const fs::path& program) {
  return ProcessesWhose("exe", [&](pid_t, const fs::path& exe) { return exe == program; });
}

std::vector<pid_t> ProcessesIn(const fs::path& folder, pid_t except) {
  return ProcessesWhose("cwd", [&](pid_t pid, const fs::path& cwd) {
    // This test process is left out as well, so a test standing in the folder never counts itself.
    return cwd == folder && pid != except && pid != ::getpid();
  });
}

}  // namespace koru::test
