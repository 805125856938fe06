/*
 * Runs the main window's update flow. The start button copies the fields into a TaskParams block
 * and starts the update worker, and the busy set stays disabled until WM_TASK_DONE. The worker's
 * progress messages are answered by reading g_progressBoard and acknowledging it. The status log
 * lives in m_strLog, and while m_logGeneration is set only the new tail is inserted into the
 * control. OnInitDialog loads saved credentials, records the module path and hides the optional
 * controls; depending on the start flags it also renames the executable and starts a run.
 * WM_RELAUNCH ends the dialog, first launching the replacement when asked.
 */
#include "app/CTesselDlg.h"

#include <algorithm>
#include <cwchar>

#include "BuildConfig.h"
#include "app/ProgressBoard.h"
#include "app/SavedCredentials.h"
#include "app/SelfReplacement.h"
#include "app/TaskParams.h"
#include "app/TextCatalogue.h"
#include "platform/os/ModulePath.h"
#include "platform/os/Sleep.h"
#include "res/Resource.h"
#include "update/UpdateRun.h"

namespace {

// These controls are disabled while a worker runs; m_bBusy refuses OnCancel for the same span.
constexpr int kBusySet[] = {IDC_START_UPDATE, IDC_SERIAL, IDC_PASSWORD, IDC_NOTIFY,
                            IDC_CHANGE_USER_INFO, IDOK, IDC_DOWNLOAD_MANUAL};

// Maps a control id to a catalogue text id; ApplyCaptions stops at the {0, 0} entry.
const CaptionBinding kMainCaptions[] = {
    {IDOK, 2},
    {IDC_START_UPDATE, 3},
    {IDC_STATUS_LABEL, 4},
    {IDC_SERIAL_LABEL, 5},
    {IDC_PASSWORD_LABEL, 6},
    {IDC_NOTIFY, 7},
    {IDC_CHANGE_USER_INFO, 8},
    {IDC_DOWNLOAD_MANUAL, 9},
    {IDC_WIFI_SETTINGS, 10},
    {0, 0},
};

}  // namespace

BEGIN_MESSAGE_MAP(CTesselDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
  ON_BN_CLICKED(IDC_START_UPDATE, &CTesselDlg::OnStartUpdate)
  ON_BN_CLICKED(IDC_CHANGE_USER_INFO, &CTesselDlg::OnChangeUserInfo)
  ON_BN_CLICKED(IDC_WIFI_SETTINGS, &CTesselDlg::OnWiFiSettings)
  ON_MESSAGE(WM_TASK_DONE, &CTesselDlg::OnTaskDone)
  ON_MESSAGE(WM_OVERALL_PROGRESS, &CTesselDlg::OnOverallProgress)
  ON_MESSAGE(WM_FILE_PROGRESS, &CTesselDlg::OnFileProgress)
  ON_MESSAGE(WM_RELAUNCH, &CTesselDlg::OnRelaunch)
  ON_BN_CLICKED(IDC_DOWNLOAD_MANUAL, &CTesselDlg::OnDownloadManual)
END_MESSAGE_MAP()

CTesselDlg::CTesselDlg() : CDialog(IDD_KORU7_DIALOG) { m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr; }

void CTesselDlg::DoDataExchange(CDataExchange* pDX) {
  // A log control known to hold m_strLog needs no exchange either way; once exchanged, what the
  // control holds is no longer a copy of the board's text that can be appended to.
  if (!LogControlShowsLog()) {
    DDX_Text(pDX, IDC_STATUS_LOG, m_strLog);
    m_logGeneration = 0;
  }
  DDX_Text(pDX, IDC_SERIAL, m_strSerial);
  DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
  DDX_Check(pDX, IDC_NOTIFY, m_bNotify);
  DDX_Control(pDX, IDC_PROGRESS_OVERALL, m_progressOverall);
  DDX_Control(pDX, IDC_PROGRESS_FILE, m_progressFile);
  DDX_Text(pDX, IDC_COUNT_LABEL, m_strCount);
  DDX_Text(pDX, IDC_FILE_LABEL, m_strFile);
  DDX_Control(pDX, IDC_STATUS_LOG, m_editLog);
}

BOOL CTesselDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  LoadSavedCredentials(this);
  const std::wstring modulePath = GetModuleFilePathW();
  // At most 254 characters are kept so the NUL still fits; a longer path is cut, not rejected.
  const size_t n = std::min(modulePath.size(), std::size(m_szModulePath) - 1);
  std::wmemcpy(m_szModulePath, modulePath.data(), n);
  m_szModulePath[n] = L'\0';
  // Focus is placed here by hand, which is why the method returns FALSE.
  if (CWnd* start = GetDlgItem(IDC_START_UPDATE)) GotoDlgCtrl(start);
  SetMainCaptions(this);
  // The notify box starts checked at every start; the exchange below shows it together with the
  // loaded credentials.
  m_bNotify = 1;
  UpdateData(FALSE);
  for (int id : {IDC_WIFI_SETTINGS, IDC_PROGRESS_OVERALL, IDC_COUNT_LABEL, IDC_PROGRESS_FILE, IDC_FILE_LABEL})
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(SW_HIDE);
  // The rename after a client update finishes before any run is started.
  if (m_bRenameAtStart) ReplaceSelfAtStart();
  if (m_bAutoStart) OnStartUpdate();
  return FALSE;
}

void CTesselDlg::OnCancel() {
  if (m_bBusy) return;
  CDialog::OnCancel();
}

void CTesselDlg::OnPaint() {
  // A minimised window is drawn by the desktop from the window's icon (set in OnInitDialog); the
  // window itself only paints its controls.
  CDialog::OnPaint();
}

HICON CTesselDlg::OnQueryDragIcon() { return m_hIcon; }

void CTesselDlg::FillTaskParams(TaskParams& params) {
  // Reads every field back first; if the log control is not current, this also refreshes m_strLog
  // and clears m_logGeneration.
  UpdateData(TRUE);
  params.hWnd = m_hWnd;
  params.strSerial = m_strSerial;
  params.strPassword = m_strPassword;
  params.bNotify = m_bNotify;
  params.bBatch = m_bBatch ? 1 : 0;
  // Copies all 255 characters, the NUL written in OnInitDialog included.
  std::wmemcpy(params.szModulePath, m_szModulePath, std::size(m_szModulePath));
}

void CTesselDlg::OnStartUpdate() {
  // The worker's thread procedure takes ownership of the block and deletes it.
  auto* params = new TaskParams;
  FillTaskParams(*params);
  m_strFile.clear();
  m_progressFile.SetPos(0);
  m_progressFile.SetRange(0, 100);
  // Disabled before the thread starts, so a second click cannot start a second worker before the
  // first reports WM_TASK_DONE.
  EnableBusySet(FALSE);
  AfxBeginThread(UpdateThreadMain, params, THREAD_PRIORITY_NORMAL, 0, 0);
}

void CTesselDlg::EnableBusySet(BOOL enable) {
  m_bBusy = !enable;
  for (int id : kBusySet)
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

LRESULT CTesselDlg::OnTaskDone(WPARAM, LPARAM) {
  EnableBusySet(TRUE);
  return 0;
}

LRESULT CTesselDlg::OnOverallProgress(WPARAM, LPARAM) {
  m_strCount = FormatText(L"%d/%d %s", g_progressBoard.done.load(), g_progressBoard.total.load(),
                          GetText(kTextFiles));
  // This is taken before m_strLog changes, because the check compares the control's length with
  // m_strLog's.
  const bool controlCurrent = LogControlShowsLog();
  const ProgressBoard::StatusTextUpdate update = g_progressBoard.StatusTextSince(m_logGeneration, m_strLog.size());
  // Acknowledged as soon as the counters and text are copied, so the waiting worker goes on while
  // the window redraws.
  g_progressBoard.AcknowledgeOverall();
  const size_t shownLength = m_strLog.size();
  if (update.appended) {
    m_strLog += update.text;
  } else {
    m_strLog = update.text;
  }
  if (update.appended && controlCurrent) {
    if (!update.text.empty()) {
      // Example: m_strLog held 120 characters of generation 3 and the board now holds 150. The 30
      // new characters are inserted at position 120 without re-sending the rest.
      m_editLog.SetSel(static_cast<int>(shownLength), static_cast<int>(shownLength));
      m_editLog.ReplaceSel(update.text);
    }
  } else {
    m_logGeneration = 0;  // the exchange below shows the whole text
  }
  // The total is masked to its low 16 bits; for example 70000 KiB becomes 4464.
  m_progressOverall.SetRange(1, g_progressBoard.total.load() & 0xFFFF);
  m_progressOverall.SetPos(g_progressBoard.done.load());
  UpdateData(FALSE);
  // Set after the exchange, which clears it whenever it rewrote the control, so the next update
  // may append again.
  m_logGeneration = update.generation;
  const int end = static_cast<int>(m_strLog.size());
  // Moves the caret to the end so the newest line stays in view.
  m_editLog.SetSel(end, end);
  m_editLog.ScrollCaret();
  return 0;
}

bool CTesselDlg::LogControlShowsLog() const {
  // All four conditions must hold: a copy was recorded, the control exists, the user has not
  // edited it, and its length still matches m_strLog.
  return m_logGeneration != 0 && m_editLog.m_hWnd && !m_editLog.GetModify() &&
         static_cast<size_t>(m_editLog.GetWindowTextLength()) == m_strLog.size();
}

LRESULT CTesselDlg::OnFileProgress(WPARAM, LPARAM) {
  const std::wstring name = g_progressBoard.FileName();
  const uint32_t size = g_progressBoard.fileSize;
  // A size of 0 gives no percentage: the label shows only the name, and a full exchange resets the
  // bar.
  if (size == 0) {
    m_strFile = FormatText(L"%s", name);
    g_progressBoard.AcknowledgeFile();
    m_progressFile.SetPos(0);
    UpdateData(FALSE);
    return 0;
  }
  const uint32_t percent = g_progressBoard.filePercent;
  // Example: a name, 42 and 1048576 give "name - 42% (1048576 B)".
  m_strFile = FormatText(L"%s - %lu%% (%lu B)", name, percent, size);
  // Only the label is written, so a file update never causes a full exchange.
  SetDlgItemText(IDC_FILE_LABEL, m_strFile);
  m_progressFile.SetPos(static_cast<int>(percent));
  // The worker blocked in PostFileAndWait goes on once this clears fileAck.
  g_progressBoard.AcknowledgeFile();
  return 0;
}

LRESULT CTesselDlg::OnRelaunch(WPARAM launch, LPARAM) {
  SleepMilliseconds(200);
  // A nonzero first parameter launches the replacement; either way the dialog ends and
  // InitInstance returns.
  if (launch) StartReplacementExecutable();
  EndDialog(0);
  return 0;
}

void SetMainCaptions(CWnd* window) {
  // Title entry 1 takes the program name and then the version; the L"" prefix makes the joined
  // version literal wide.
  window->SetWindowText(FormatText(GetText(kTextTitle), L"KORU-7", L"" KORU_CLIENT_VERSION_TEXT));
  ApplyCaptions(kMainCaptions, window);
}

void LoadSavedCredentials(CTesselDlg* window) {
  // Without "pass.ini" the fields stay as they are and nothing is shown.
  if (ReadSavedCredentials(window->m_strSerial, window->m_strPassword)) window->UpdateData(FALSE);
}
