#pragma once
// What the framework knows of a window, copied out for renderers and tests. The framework owns the
// state; a renderer only mirrors a snapshot and reports input through ui::input.
#include <string>
#include <vector>

#include "platform/ui/RichText.h"
#include "platform/ui/WinTypes.h"

enum class WindowKind {
  Dialog, MessageBox, FileDialog,                           // top-level windows
  PushButton, CheckBox, RadioButton, GroupBox, Static, Edit, Progress, RichEdit  // controls
};

struct FileFilter {
  std::wstring description;  // "PDF Document (*.pdf)"
  std::wstring pattern;      // "*.pdf"
};

struct WindowState {
  HWND hwnd = nullptr;
  int id = 0;                  // control id; template id for a dialog
  WindowKind kind = WindowKind::Dialog;
  DWORD style = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::wstring text;           // caption, title or edit text
  bool enabled = true;
  bool visible = true;
  bool isDefault = false;      // default push button
  int check = 0;               // BST_* of check boxes and radio buttons
  int rangeMin = 0, rangeMax = 100, pos = 0;  // progress bars
  wchar_t passwordChar = 0;    // 0 shows the text plainly
  int textLimit = 0;           // 0 = the platform's default limit
  int selStart = 0, selEnd = 0;
  int caretScrolls = 0;        // grows each time the caret is to be scrolled into view
  bool readOnly = false;
  bool modified = false;       // edits: the user changed the text since the program last set it
  bool multiLine = false;
  bool wrapLines = false;      // rich edit: wrap at the control's width
  RichText rich;               // rich-edit contents

  // Top-level windows only.
  std::wstring fontName;
  int pointSize = 0;
  int focusId = 0;             // control with the keyboard focus
  HICON icon = nullptr;
  std::vector<WindowState> children;  // template order
  UINT messageBoxType = 0;     // MB_* of a message box
  std::wstring initialFileName;       // file dialog
  std::vector<FileFilter> filters;    // file dialog
  int fileDialogRound = 0;     // grows each time the file dialog asks anew (after a declined overwrite)
  bool saveDialog = true;
  int generation = 0;          // grows with every change; lets renderers skip redundant work

  const WindowState* Child(int controlId) const {
    for (const auto& c : children)
      if (c.id == controlId) return &c;
    return nullptr;
  }
};
