#pragma once
// For the tests that run the real program as a process: where it looks for its server, the processes
// it started (found through /proc) that a test must watch or end.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "server/ReferenceServer.h"

namespace koru::test {

// The port of the build's server address (http://127.0.0.1:8780 unless the build says otherwise).
int BuiltInServerPort();

// A reference server's options that put it where the program looks for its server.
inline koru::server::ServerOptions OnBuiltInPort() {
  koru::server::ServerOptions options;
  options.port = BuiltInServerPort();
  return options;
}

// Processes whose executable is `program`.
std::vector<pid_t> ProcessesRunning(const std::filesystem::path& program);

// Processes standing in `folder` (their working directory), other than `except` and this one.
std::vector<pid_t> ProcessesIn(const std::filesystem::path& folder, pid_t except);

}  // namespace koru::test
