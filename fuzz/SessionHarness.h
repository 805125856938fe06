#pragma once
// The environment of the whole-session target: a reference server on loopback, the real main window
// on a thread of its own (shown through the script renderer), a thread that answers every message box
// and dialog the run opens, and a sandbox with the card in it.
//
// Sandbox layout (below the process's scratch folder), checked after every run:
//   sandbox/up/card      the card's root, the working directory of the run
//   sandbox/up/outside   a sibling of the card that must stay empty
// so that a file that escapes the card through "..", or through two, lands where it is seen.
//
// Threading: Run is called on the fuzzer's thread (the run's worker thread); the window and the
// answerer run on threads of their own for the life of the process.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/TaskParams.h"
#include "server/ReferenceServer.h"

namespace koru::fuzz {

struct AnsweredWindow {
  bool messageBox = false;
  std::wstring text;  // a message box's text
  unsigned type = 0;  // MB_* of a message box; a dialog's template id otherwise
};

struct SessionOptions {
  bool batch = false;
  bool notify = false;
  bool answerYes = false;  // the answer to a question box
};

class SessionHarness {
 public:
  static SessionHarness& Instance();

  koru::server::ReferenceServer& Server() { return *m_server; }
  const std::filesystem::path& Sandbox() const { return m_sandbox; }
  const std::filesystem::path& Card() const { return m_card; }
  const std::filesystem::path& Outside() const { return m_outside; }
  // "127.0.0.1:<port>", what the server's URLs name.
  std::string HostAndPort() const;

  // Empties the card and the sibling, forgets earlier requests and declarations.
  void Reset();

  struct Outcome {
    int result = 0;  // RunUpdate's
    std::vector<AnsweredWindow> windows;  // in the order they opened
    bool relaunchPosted = false;          // WM_RELAUNCH with 1
  };
  // One update run with the main window and the given options, every window it opens answered.
  Outcome Run(const SessionOptions& options);

  // The serial number and password the run logs in with.
  static constexpr const char* kSerial = "123456789";
  static constexpr const char* kPassword = "demo";

 private:
  SessionHarness();
  void AnswerForever();

  std::filesystem::path m_sandbox, m_card, m_outside;
  std::unique_ptr<koru::server::ReferenceServer> m_server;
  HWND m_mainWindow = nullptr;
  std::atomic<bool> m_answerYes{false};
  std::mutex m_mutex;
  std::vector<AnsweredWindow> m_answered;
};

}  // namespace koru::fuzz
