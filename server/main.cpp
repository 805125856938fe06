// koru-update-server: the reference update server on a data folder, until SIGINT or SIGTERM.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "server/ReferenceServer.h"

namespace {

// Written by the signal handler and polled by main's loop; being atomic, the write in the handler
// and the read on the main thread do not race.
std::atomic<bool> g_stopRequested{false};

// Only records the request; the server is stopped on the main thread once the loop sees the flag.
void OnSignal(int) { g_stopRequested = true; }

int Usage() {
  std::cerr << "usage: koru-update-server --data DIR [--port N] [--bind ADDRESS] [--public-url URL]\n"
               "  --data DIR        the data folder (see server/README.md)\n"
               "  --port N          TCP port, default 8780\n"
               "  --bind ADDRESS    address to listen on, default 127.0.0.1\n"
               "  --public-url URL  base of the URLs named in replies, default http://ADDRESS:N\n";
  // Status 2 means a malformed command line, apart from status 1 for a bad data folder or a
  // failure while serving.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path data;
  koru::server::ServerOptions options;
  options.port = 8780;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Every switch takes a value, so a switch in last place, or any odd word left over, ends with
    // the usage text.
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--data") {
      data = value;
    } else if (arg == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      // An empty value parses as 0 and fails the range check; "80x" leaves end on 'x' and is
      // refused.
      if (*end != '\0' || port < 1 || port > 65535) return Usage();
      options.port = static_cast<int>(port);
    } else if (arg == "--bind") {
      options.bindAddress = value;
    } else if (arg == "--public-url") {
      options.publicUrl = value;
    } else {
      return Usage();
    }
  }
  if (data.empty()) return Usage();
  // Only checks that both files exist; their content is read by the server.
  if (!std::filesystem::is_regular_file(data / "users.json") ||
      !std::filesystem::is_regular_file(data / "software.json")) {
    std::cerr << "koru-update-server: " << data << " holds no users.json and software.json\n";
    return 1;
  }

  try {
    koru::server::ReferenceServer server(data, options);
    server.Start();
    std::cout << "koru-update-server: serving " << data.string() << " at " << server.BaseUrl()
              << std::endl;
    // The handlers are installed only after Start succeeds, so a signal arriving earlier takes its
    // default action.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!g_stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
  } catch (const std::exception& error) {
    std::cerr << "koru-update-server: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
