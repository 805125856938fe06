/*
 * Plays the user at the X display by running xdotool and ImageMagick's import as child processes,
 * with no shell, and collecting their standard output. Run is the single path for every command.
 * It prefixes coreutils timeout, so each child ends within 20 seconds. FindWindows parses
 * xdotool's window ids, and WaitForWindow and Focus poll it until kWindowWait runs out.
 * RequestClose instead talks to the X server directly through Xlib.
 */
#include "tests/platform/ui/gtk/XDisplayTool.h"

#include <X11/Xlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

// This is passed to posix_spawnp, so the child inherits DISPLAY and PATH.
extern char** environ;

namespace {

// Long enough for a loaded CI machine, short enough that a stuck display ends the test.
constexpr char kCommandTimeout[] = "20";
// This bounds the retry loops of WaitForWindow and Focus, separately from the per-command timeout.
constexpr auto kWindowWait = std::chrono::seconds(15);

// The window id is written in decimal, the form the xdotool and import arguments take here.
std::string Id(unsigned long window) { return std::to_string(window); }

}  // namespace

XDisplayTool::Result XDisplayTool::Run(const std::vector<std::string>& words) {
  // For example, {"xdotool", "key", "Tab"} becomes "timeout 20 xdotool key Tab".
  std::vector<std::string> command{"timeout", kCommandTimeout};
  command.insert(command.end(), words.begin(), words.end());
  std::vector<char*> argv;
  // argv points into the strings of command, so command must stay alive until the spawn is done.
  for (auto& w : command) argv.push_back(w.data());
  argv.push_back(nullptr);

  Result result;
  int pipeFds[2];
  // When no pipe can be made, the result keeps exitCode -1 and empty output.
  if (pipe(pipeFds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, stdout becomes the pipe's write end, and both original descriptors are closed,
  // so the reader sees end of file once the child exits.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its own write end before reading. Otherwise read would never reach end of
  // file.
  close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports -1. When timeout kills the command, timeout itself exits
    // with 124.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(pipeFds[0]);
  return result;
}

std::vector<unsigned long> XDisplayTool::FindWindows(const std::string& titleRegex) {
  // The anchors make the whole title match: "GTK test dialog" becomes ^GTK test dialog$.
  Result r = Run({"xdotool", "search", "--onlyvisible", "--name", "^" + titleRegex + "$"});
  std::vector<unsigned long> windows;
  std::istringstream lines(r.output);
  unsigned long id;
  while (lines >> id) windows.push_back(id);
  return windows;
}

std::optional<unsigned long> XDisplayTool::WaitForWindow(const std::string& titleRegex) {
  const auto deadline = std::chrono::steady_clock::now() + kWindowWait;
  do {
    auto windows = FindWindows(titleRegex);
    // Zero matches or several matches both keep the polling going, so duplicate titles end in
    // nullopt once the deadline passes.
    if (windows.size() == 1) return windows.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

bool XDisplayTool::Focus(unsigned long window) {
  const auto deadline = std::chrono::steady_clock::now() + kWindowWait;
  do {
    Run({"xdotool", "windowfocus", Id(window)});
    Result r = Run({"xdotool", "getwindowfocus"});
    // Only the first line is read. The leading "0" lets empty output parse as 0 rather than throw.
    if (r.exitCode == 0 && std::stoul("0" + r.output.substr(0, r.output.find_first_of("\r\n"))) == window) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool XDisplayTool::Click(unsigned long window, int x, int y) {
  // The coordinates are taken relative to the given window.
  return Run({"xdotool", "mousemove", "--window", Id(window), std::to_string(x), std::to_string(y), "click", "1"})
             .exitCode == 0;
}

bool XDisplayTool::Type(const std::string& utf8) {
  // "--" ends option parsing, so text that begins with "-" is typed rather than read as an option.
  // Keys are typed 40 ms apart.
  return Run({"xdotool", "type", "--delay", "40", "--", utf8}).exitCode == 0;
}

bool XDisplayTool::Key(const std::vector<std::string>& keys) {
  std::vector<std::string> words{"xdotool", "key", "--delay", "40"};
  words.insert(words.end(), keys.begin(), keys.end());
  return Run(words).exitCode == 0;
}

bool XDisplayTool::Screenshot(unsigned long window, const std::string& pngPath) {
  return Run({"import", "-window", Id(window), pngPath}).exitCode == 0;
}

bool XDisplayTool::RequestClose(unsigned long window) {
  // This opens its own connection to DISPLAY, apart from the one GTK uses.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  // This is the ICCCM form of a close request: a WM_PROTOCOLS ClientMessage of format 32 carrying
  // the WM_DELETE_WINDOW atom.
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
  // XSync flushes the event before the connection closes. sent only says that the event was
  // queued, not that the window closed.
  XSync(display, False);
  XCloseDisplay(display);
  return sent;
}
