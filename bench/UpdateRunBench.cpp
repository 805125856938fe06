// koru-bench-update: one real update run of the main window, without a display, for the benchmark.
//
// The program's own main window (CTesselDlg) runs on a thread of its own ("the main thread") with the
// script renderer, over the card folder as the working directory, pointed at an update server that is
// already running. The driver types the serial number and password, presses "Start update", waits for
// the run's final message box, checks that it is the expected one, answers it and presses Exit. The
// process is timed as a whole from outside (bench/run.sh), like the baseline commands beside it.
//
//   koru-bench-update --server http://127.0.0.1:PORT --card DIR --expect up-to-date|complete
//                     [--serial 123456789] [--password demo] [--report]
//
// Exit status 0 when the run ended with the expected box, 1 otherwise, 2 for a usage error.
//
// The driver never waits on the script renderer's snapshot-based waits while the run is going: they
// copy the whole window state (the status log included) at every change, which would cost the
// driver, not the program, time that grows with the number of files. It waits on a flag raised when a
// message box opens instead.
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "app/CTesselDlg.h"
#include "app/ProgressBoard.h"
#include "app/TextCatalogue.h"
#include "net/ServerUrl.h"
#include "platform/os/TextConvert.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/script/ScriptRenderer.h"
#include "res/Resource.h"

namespace {

using namespace std::chrono_literals;

constexpr int kTextUpToDate = 50;
constexpr int kTextUpdateComplete = 63;

// The script renderer, plus a wake-up when a message box opens.
class BenchRenderer : public ui::script::ScriptRenderer {
 public:
  void WindowOpened(HWND topLevel) override {
    ScriptRenderer::WindowOpened(topLevel);
    {
      std::lock_guard lock(m_mutex);
      ++m_opened;
    }
    m_opened_cv.notify_all();
  }

  // Waits until more than `count` top-level windows have been opened in all; false after the time-out.
  bool WaitForOpenedMoreThan(unsigned long count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_opened_cv.wait_for(lock, timeout, [&] { return m_opened > count; });
  }
  unsigned long Opened() {
    std::lock_guard lock(m_mutex);
    return m_opened;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_opened_cv;
  unsigned long m_opened = 0;
};

struct Options {
  std::string server;
  std::string card;
  int expectedText = 0;
  std::string serial = "123456789";
  std::string password = "demo";
  bool report = false;
};

int Usage() {
  std::fprintf(stderr,
               "usage: koru-bench-update --server URL --card DIR --expect up-to-date|complete\n"
               "                         [--serial S] [--password P] [--report]\n");
  return 2;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--report") {
      options.report = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (arg == "--server") options.server = value;
    else if (arg == "--card") options.card = value;
    else if (arg == "--serial") options.serial = value;
    else if (arg == "--password") options.password = value;
    else if (arg == "--expect") {
      if (value == "up-to-date") options.expectedText = kTextUpToDate;
      else if (value == "complete") options.expectedText = kTextUpdateComplete;
      else return false;
    } else {
      return false;
    }
  }
  return !options.server.empty() && !options.card.empty() && options.expectedText != 0;
}

bool IsBusySetEnabled(const WindowState& s) {
  for (int id : {IDC_START_UPDATE, IDC_SERIAL, IDC_PASSWORD, IDOK}) {
    const WindowState* c = s.Child(id);
    if (!c || !c->enabled) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return Usage();

  // The run uploads (and deletes) the files of a "logs" folder beside the executable, the card's root
  // for the real program. Here that is the build folder: refuse to run rather than touch one.
  std::error_code ec;
  const auto logs = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "logs";
  if (!ec && std::filesystem::exists(logs)) {
    std::fprintf(stderr, "koru-bench-update: %s exists; remove it first\n", logs.c_str());
    return 2;
  }
  if (::chdir(options.card.c_str()) != 0) {
    std::fprintf(stderr, "koru-bench-update: cannot enter %s\n", options.card.c_str());
    return 2;
  }

  INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  AfxInitRichEdit2();
  g_progressBoard.Reset();
  SetServerBaseUrlForTesting(options.server);

  BenchRenderer script;
  std::atomic<bool> windowEnded{false};
  std::thread mainThread([&] {
    CTesselDlg dlg;
    dlg.DoModal();
    windowEnded = true;
  });

  int status = 1;
  const HWND window = script.WaitForDialog(IDD_KORU7_DIALOG);
  if (!window) {
    std::fprintf(stderr, "koru-bench-update: the main window did not open\n");
  } else {
    script.Type(window, IDC_SERIAL, Utf8ToWide(options.serial));
    script.Type(window, IDC_PASSWORD, Utf8ToWide(options.password));
    const unsigned long opened = script.Opened();
    if (!script.Click(window, IDC_START_UPDATE)) {
      std::fprintf(stderr, "koru-bench-update: Start update could not be clicked\n");
    } else if (!script.WaitForOpenedMoreThan(opened, 60min)) {
      std::fprintf(stderr, "koru-bench-update: no message box within an hour\n");
    } else {
      // A box is open now: read it once (the run waits in it, so nothing changes meanwhile).
      const ui::script::MessageBoxInfo box = script.WaitForMessageBox(10s);
      const std::wstring expected = GetText(options.expectedText);
      if (box.text == expected) {
        status = 0;
      } else {
        std::fprintf(stderr, "koru-bench-update: the run ended with \"%s\", expected \"%s\"\n",
                     WideToUtf8(box.text).c_str(), WideToUtf8(expected).c_str());
      }
      if (box.hwnd) {
        script.Click(box.hwnd, IDOK);
        script.WaitForClosed(box.hwnd);
      }
      // The worker posts WM_TASK_DONE after the box; then Exit is enabled again.
      if (!script.WaitUntil(window, IsBusySetEnabled, 60s)) {
        std::fprintf(stderr, "koru-bench-update: the run did not end after its last message\n");
        status = 1;
      }
    }
  }
  // Exit, or whatever ends every window when something went wrong.
  if (window) script.Click(window, IDOK);
  for (int i = 0; i < 200 && !windowEnded; ++i) {
    if (i > 0) script.CloseEverything();
    std::this_thread::sleep_for(10ms);
  }
  if (!windowEnded) {
    std::fprintf(stderr, "koru-bench-update: the window did not end\n");
    std::_Exit(1);
  }
  mainThread.join();

  if (options.report) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "koru-bench-update: peak RSS %ld KiB, user %.3f s, system %.3f s\n", usage.ru_maxrss,
                 usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
                 usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6);
  }
  return status;
}
