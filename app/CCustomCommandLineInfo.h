#pragma once
#include "platform/ui/CCommandLineInfo.h"

// The program's two switches: e (started by the previous executable after a client update) and
// b (unattended run). A word matches only when it equals the switch whole and in lower case; every
// other word is ignored, and nothing is handed to the framework's own handling.
class CCustomCommandLineInfo : public CCommandLineInfo {
 public:
  void ParseParam(const wchar_t* pszParam, BOOL bFlag, BOOL bLast) override;

  BOOL m_bClientUpdated = FALSE;
  BOOL m_bBatch = FALSE;
};
