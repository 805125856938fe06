/*
 * The constructor builds an in-memory template so DoModal creates a FileDialog window, and
 * PrepareWindow copies the initial name, filters and mode onto that window. WindowProc then waits
 * for the renderer's answer message: the answer is taken out of the window, given the default
 * extension when it has none, checked for overwrite when saving, and stored as the path before the
 * dialog ends with IDOK.
 */
#include "platform/ui/CFileDialog.h"

#include <filesystem>

#include "platform/os/TextConvert.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TextFormat.h"

CFileDialog::CFileDialog(BOOL bOpenFileDialog, const wchar_t* defaultExtension, const wchar_t* fileName,
                         DWORD flags, const wchar_t* filter, CWnd*, DWORD, BOOL)
    : CDialog(static_cast<const DialogTemplate*>(nullptr)),
      m_bOpenFileDialog(bOpenFileDialog),
      m_defaultExtension(defaultExtension ? defaultExtension : L""),
      m_initialName(fileName ? fileName : L""),
      m_flags(flags),
      m_filters(ParseFilter(filter)),
      m_template{0, WS_POPUP | WS_CAPTION | WS_SYSMENU, 300, 200,
                 bOpenFileDialog ? L"Open" : L"Save As", L"MS Shell Dlg", 8, {}} {
  // Points CDialog at the member template, so the template lives exactly as long as this object.
  m_lpTemplate = &m_template;
}

// Example: "Text (*.txt)|*.txt|All|*.*||" yields two pairs; a last pattern without a closing bar
// is still kept, but a description with no bar after it is dropped.
std::vector<FileFilter> CFileDialog::ParseFilter(const wchar_t* filter) {
  std::vector<FileFilter> filters;
  if (!filter) return filters;
  std::wstring_view rest(filter);
  while (!rest.empty()) {
    size_t bar = rest.find(L'|');
    if (bar == 0 || bar == std::wstring_view::npos) break;  // the empty entry ends the list
    std::wstring description(rest.substr(0, bar));
    rest.remove_prefix(bar + 1);
    size_t end = rest.find(L'|');
    std::wstring pattern(rest.substr(0, end));
    filters.push_back({description, pattern});
    if (end == std::wstring_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return filters;
}

std::wstring CFileDialog::GetFileName() const {
  // Goes through UTF-8 to take std::filesystem's last path component; an empty path gives an empty
  // name.
  return Utf8ToWide(std::filesystem::path(WideToUtf8(m_pathName)).filename().string());
}

void CFileDialog::PrepareWindow(WindowObject& window) {
  window.state.initialFileName = m_initialName;
  window.state.filters = m_filters;
  window.state.saveDialog = !m_bOpenFileDialog;
}

LRESULT CFileDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Closing and cancelling are handled here directly and end the dialog with IDCANCEL; every other
  // message except the answer is ignored.
  if (message == WM_CLOSE || (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL)) {
    EndDialog(IDCANCEL);
    return 0;
  }
  if (message != UIM_FILE_DIALOG_ANSWER) return 0;
  std::optional<std::wstring> answer;
  // Swapping takes the answer and leaves the window's slot empty, so a later answer message cannot
  // reuse it.
  Modify([&](WindowObject& w) { answer.swap(w.chosenPath); });
  // A wParam of 0, no answer or an empty path all count as cancel.
  if (!wParam || !answer || answer->empty()) {
    EndDialog(IDCANCEL);
    return 0;
  }
  std::wstring path = *answer;
  // Example: default extension "txt" turns "notes" into "notes.txt", while "notes.md" stays
  // unchanged.
  if (!m_defaultExtension.empty() && std::filesystem::path(WideToUtf8(path)).extension().empty())
    path += L"." + m_defaultExtension;
  if (!m_bOpenFileDialog && (m_flags & OFN_OVERWRITEPROMPT) && !ConfirmOverwrite(path)) {
    // Declined: the dialog asks for a path again.
    Modify([](WindowObject& w) { ++w.state.fileDialogRound; });
    return 0;
  }
  m_pathName = path;
  EndDialog(IDOK);
  return 0;
}

bool CFileDialog::ConfirmOverwrite(const std::wstring& path) {
  std::error_code ec;
  // A missing path, or one whose check fails with an error, needs no confirmation.
  if (!std::filesystem::exists(std::filesystem::path(WideToUtf8(path)), ec)) return true;
  std::wstring name = Utf8ToWide(std::filesystem::path(WideToUtf8(path)).filename().string());
  // Only a Yes answer confirms the overwrite.
  return AfxMessageBox(FormatText(L"%s already exists.\nDo you want to replace it?", name),
                       MB_YESNO | MB_ICONWARNING) == IDYES;
}
