#pragma once
// The main window: the credential fields, the status log, the two progress bars and the buttons that
// start the program's features. It runs on the program's main thread; workers reach it only through
// the progress board and posted messages.
#include <string>

#include "platform/ui/Afx.h"

class CTesselDlg : public CDialog {
 public:
  CTesselDlg();

  HICON m_hIcon = nullptr;
  std::wstring m_strLog;
  std::wstring m_strSerial;
  std::wstring m_strPassword;
  int m_bNotify = 0;
  CProgressCtrl m_progressOverall;
  CProgressCtrl m_progressFile;
  std::wstring m_strCount;
  std::wstring m_strFile;
  CEdit m_editLog;
  bool m_bRenameAtStart = false;
  bool m_bAutoStart = false;
  bool m_bBatch = false;
  wchar_t m_szModulePath[255] = {};

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Escape while a worker runs would end the program in the middle of a transfer: ignored then.
  void OnCancel() override;

  void OnPaint();
  HICON OnQueryDragIcon();
  void OnStartUpdate();
  // "Download user manual": hands the fields to the manual's worker thread (CTesselDlgManual.cpp).
  void OnDownloadManual();
  // "Change user info": the policy, the server's verdict and the registration form, on this thread.
  void OnChangeUserInfo();
  // The hidden WiFi button: opens the WiFi settings dialog.
  void OnWiFiSettings();
  LRESULT OnTaskDone(WPARAM, LPARAM);
  LRESULT OnOverallProgress(WPARAM, LPARAM);
  LRESULT OnFileProgress(WPARAM, LPARAM);
  LRESULT OnRelaunch(WPARAM launch, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  void EnableBusySet(BOOL enable);
  void FillTaskParams(struct TaskParams& params);

  // Whether the log control holds m_strLog as it was last exchanged, untouched by the user since.
  bool LogControlShowsLog() const;
  void ForgetShownLog() { m_logGeneration = 0; }

  bool m_bBusy = false;
  // The generation of the progress board's status text that m_strLog and the log control hold a copy
  // of (0: none). While it is set, each overall update appends only what is new to both, instead of
  // copying, comparing and re-showing the whole log once per file. Whatever else writes m_strLog
  // clears it (ForgetShownLog).
  uint64_t m_logGeneration = 0;
};

// Sets the main window's title and captions from the catalogue.
void SetMainCaptions(CWnd* window);
// Fills the credential fields from "pass.ini" and shows them.
void LoadSavedCredentials(CTesselDlg* window);
