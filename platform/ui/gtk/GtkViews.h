#pragma once
// What the GTK widgets show, read on the GTK thread: lets tests check that the widgets follow the
// framework's state and find where to point the mouse.
#include <string>
#include <vector>

struct GtkWindowView {
  std::wstring title;
  bool visible = false;     // shown and not hidden by the renderer (a file chooser between rounds)
  bool modal = false;
  bool deletable = false;   // has a close box
  bool resizable = false;
  bool skipTaskbar = false;
  int width = 0, height = 0;  // pixels
  int iconWidth = 0;          // the window's icon, 0 without one
  unsigned long xid = 0;      // the X window, 0 before it is realized
};

struct GtkControlView {
  std::wstring text;        // label, caption or edit contents (edits' line ends as '\n')
  bool visible = false;
  bool sensitive = false;
  bool active = false;      // check boxes and radio buttons
  bool hasFocus = false;    // the window's focus widget
  bool isDefault = false;   // the window's default widget
  bool editable = false;
  bool textVisible = true;  // false: a password entry
  wchar_t invisibleChar = 0;
  int maxLength = 0;
  int selStart = 0, selEnd = 0;  // characters
  int scrollY = 0;          // multi-line edits: the first pixel row in view
  int scrollMax = 0;        // multi-line edits: scrollY with the end of the text in view
  double fraction = 0;      // progress bars
  std::vector<std::wstring> items;  // file dialogs (read as control 0, text = the name field): filters
  int x = 0, y = 0, width = 0, height = 0;  // pixels, relative to the window's client area
};
