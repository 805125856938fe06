/*
 * Sets m_bBatch for the word b and m_bClientUpdated for the word e.
 */
#include "app/CCustomCommandLineInfo.h"

#include <cwchar>

void CCustomCommandLineInfo::ParseParam(const wchar_t* pszParam, BOOL, BOOL) {
  if (std::wcscmp(pszParam, L"b") == 0) {
    m_bBatch = TRUE;
    return;
  }
  if (std::wcscmp(pszParam, L"e") == 0) m_bClientUpdated = TRUE;
}
