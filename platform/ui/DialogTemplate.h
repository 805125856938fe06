#pragma once
// Dialog templates: the layout of a dialog in dialog units, as the program's resources define it.
// Positions and sizes are in dialog units of the template's font; renderers scale them.
#include <string>
#include <vector>

#include "platform/ui/WinTypes.h"

enum class ControlClass { Button, Edit, Static, Progress, RichEdit };

struct DialogItemTemplate {
  int id;
  ControlClass cls;
  DWORD style;         // WS_*, BS_*, ES_*, SS_* bits; WS_CHILD and WS_VISIBLE are implied unless
                       // WS_VISIBLE is masked out by `hidden`
  short x, y, cx, cy;
  const wchar_t* caption;
  bool hidden = false;  // created without WS_VISIBLE
};

struct DialogTemplate {
  UINT id;
  DWORD style;
  short cx, cy;
  const wchar_t* caption;
  const wchar_t* fontName;
  int pointSize;
  std::vector<DialogItemTemplate> items;  // template order is tab order
};

// The program's resources: supplied by the resource library linked into the program, as a
// program's resource section is on the original platform. Returns null for an unknown id.
const DialogTemplate* FindDialogTemplate(UINT id);
