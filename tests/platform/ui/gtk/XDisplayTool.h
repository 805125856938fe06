#pragma once
// The user at the X display, played with xdotool: real pointer and key events through the X server.
// Every command is bounded in time (coreutils timeout), so that a display that does not answer fails
// the test instead of hanging it.
#include <optional>
#include <string>
#include <vector>

class XDisplayTool {
 public:
  // Runs the words as a command (no shell); the exit code and what it printed.
  struct Result {
    int exitCode = -1;
    std::string output;
  };
  static Result Run(const std::vector<std::string>& words);

  // The visible X windows whose title matches the (extended) regular expression exactly.
  static std::vector<unsigned long> FindWindows(const std::string& titleRegex);
  // Waits until exactly one visible window has that title.
  static std::optional<unsigned long> WaitForWindow(const std::string& titleRegex);

  // Gives the window the keyboard focus and waits until the server says it has it.
  static bool Focus(unsigned long window);
  // Clicks with the left button at x, y of the window's client area.
  static bool Click(unsigned long window, int x, int y);
  // Asks the window to close, as a window manager's close box does (WM_DELETE_WINDOW).
  static bool RequestClose(unsigned long window);
  // Types text into the window with the focus.
  static bool Type(const std::string& utf8);
  // Presses keys by their X names ("Return", "Tab", "ctrl+a").
  static bool Key(const std::vector<std::string>& keys);
  // Writes the window as it is on the screen to a PNG file.
  static bool Screenshot(unsigned long window, const std::string& pngPath);
};
