#pragma once
// Message boxes: modal on whatever thread calls them, with the program's name as caption. Returns
// IDOK, IDYES or IDNO.
#include <string>

#include "platform/ui/WinTypes.h"

int AfxMessageBox(const std::wstring& text, UINT type = MB_OK, UINT helpId = 0);

// Control ids inside a message box, for renderers and tests.
constexpr int kMessageBoxTextId = 0xFFFF;
