#pragma once
// The Save As / Open file dialog. The renderer asks the user for a path; the dialog itself applies the
// default extension and, with OFN_OVERWRITEPROMPT, asks before an existing file is chosen for saving
// (declining asks for a path again).
#include <string>
#include <vector>

#include "platform/ui/CDialog.h"

class CFileDialog : public CDialog {
 public:
  // `filter` is "Description|pattern|...|" ended by an empty entry ("||").
  CFileDialog(BOOL bOpenFileDialog, const wchar_t* defaultExtension = nullptr, const wchar_t* fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* filter = nullptr,
              CWnd* parent = nullptr, DWORD size = 0, BOOL bVistaStyle = TRUE);

  std::wstring GetPathName() const { return m_pathName; }
  std::wstring GetFileName() const;

  static std::vector<FileFilter> ParseFilter(const wchar_t* filter);

 protected:
  WindowKind Kind() const override { return WindowKind::FileDialog; }
  void PrepareWindow(WindowObject& window) override;
  BOOL OnInitDialog() override { return TRUE; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool ConfirmOverwrite(const std::wstring& path);

  BOOL m_bOpenFileDialog;
  std::wstring m_defaultExtension;
  std::wstring m_initialName;
  DWORD m_flags;
  std::vector<FileFilter> m_filters;
  std::wstring m_pathName;
  DialogTemplate m_template;
};

// Posted by ui::input::AnswerFileDialog: wParam 1 with the path in the window's pending answer, or 0.
constexpr UINT UIM_FILE_DIALOG_ANSWER = 0x8001;
