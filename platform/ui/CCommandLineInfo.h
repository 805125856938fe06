#pragma once
// Receives the command-line words one by one from CWinApp::ParseCommandLine: each word after the
// program's name, without one leading '/' or '-' (which makes it a flag).
#include "platform/ui/WinTypes.h"

class CCommandLineInfo {
 public:
  virtual ~CCommandLineInfo() = default;
  virtual void ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast) {}
};
