/*
 * Implements the WiFi settings dialog. OnInitDialog loads the record and the MAC address. Each
 * radio handler first pulls the controls into the members with UpdateData(TRUE), then changes
 * m_settings, then redraws through ShowModeSettings. ShowModeSettings picks the current mode's
 * texts, security and IP mode, enables the matching controls, and pushes the radio indexes back.
 * SwitchMode keeps what was typed for the mode being left. OnOK checks the entries, stores them in
 * m_settings, and writes the file only when every check has passed.
 */
#include "wifi/CWiFiSettingsDlg.h"

#include "app/TextCatalogue.h"
#include "res/Resource.h"
#include "wifi/IpAddressText.h"
#include "wifi/WiFiSettingsFile.h"

namespace {

// The dialog's own messages are English in both languages, in boxes with OK and no icon.
constexpr const wchar_t* kNetworkNameEmpty = L"Error: Network name is empty";
constexpr const wchar_t* kInvalidIpAddress = L"Invalid IP address";
constexpr const wchar_t* kPasswordEmpty = L"Error: password is empty";
constexpr const wchar_t* kSaveFailed = L"Error saving settings";
// The file holds one byte per character; a text that does not fit is refused rather than altered.
constexpr const wchar_t* kNotLatin1 = L"Error: SSID and password can hold only Latin-1 characters";

// The catalogue text that serves as the window title.
constexpr int kTextWiFiTitle = 10;

// Each pair ties a control ID to a catalogue text for ApplyCaptions; the {0, 0} pair closes the
// list.
const CaptionBinding kCaptions[] = {
    {IDOK, 36},
    {IDCANCEL, 37},
    {IDC_WIFI_MODE_GROUP, 22},
    {IDC_WIFI_STANDALONE, 24},
    {IDC_WIFI_CLIENT, 23},
    {IDC_WIFI_SECURITY_GROUP, 25},
    {IDC_WIFI_OPEN, 26},
    {IDC_WIFI_WPA, 27},
    {IDC_WIFI_WPA2, 28},
    {IDC_WIFI_SSID_LABEL, 29},
    {IDC_WIFI_PASSWORD_LABEL, 6},
    {IDC_WIFI_IP_GROUP, 30},
    {IDC_WIFI_IP_AUTO, 31},
    {IDC_WIFI_IP_MANUAL, 32},
    {IDC_WIFI_RESET, 33},
    {IDC_WIFI_SHOW_PASSWORD, 34},
    {IDC_WIFI_MAC_LABEL, 35},
    {0, 0},
};

// Maps each byte to the code point of the same value, so byte 0xE9 becomes U+00E9; no multibyte
// decoding is done.
std::wstring Widen(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
  return wide;
}

// A control that is missing from the dialog is skipped silently.
void Enable(CWnd* dialog, int id, BOOL enable) {
  if (CWnd* control = dialog->GetDlgItem(id)) control->EnableWindow(enable);
}

}  // namespace

BEGIN_MESSAGE_MAP(CWiFiSettingsDlg, CDialog)
  ON_BN_CLICKED(IDC_WIFI_RESET, &CWiFiSettingsDlg::OnResetDefaults)
  ON_BN_CLICKED(IDC_WIFI_STANDALONE, &CWiFiSettingsDlg::OnStandalone)
  ON_BN_CLICKED(IDC_WIFI_CLIENT, &CWiFiSettingsDlg::OnClient)
  ON_BN_CLICKED(IDC_WIFI_OPEN, &CWiFiSettingsDlg::OnSecurityOpen)
  ON_BN_CLICKED(IDC_WIFI_WPA, &CWiFiSettingsDlg::OnSecurityWpa)
  ON_BN_CLICKED(IDC_WIFI_WPA2, &CWiFiSettingsDlg::OnSecurityWpa2)
  ON_BN_CLICKED(IDC_WIFI_IP_AUTO, &CWiFiSettingsDlg::OnIpAutomatic)
  ON_BN_CLICKED(IDC_WIFI_IP_MANUAL, &CWiFiSettingsDlg::OnIpManual)
  ON_BN_CLICKED(IDC_WIFI_SHOW_PASSWORD, &CWiFiSettingsDlg::OnShowPassword)
END_MESSAGE_MAP()

CWiFiSettingsDlg::CWiFiSettingsDlg() : CDialog(IDD_WIFI_SETTINGS) {}

void CWiFiSettingsDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_WIFI_SSID, m_editSsid);
  DDX_Control(pDX, IDC_WIFI_PASSWORD, m_editPassword);
  DDX_Control(pDX, IDC_WIFI_IP_ADDRESS, m_editIpAddress);
  // DDX_Radio maps the radio group that begins at this ID to a zero-based index, or to -1 when no
  // button is checked.
  DDX_Radio(pDX, IDC_WIFI_STANDALONE, m_nMode);
  DDX_Radio(pDX, IDC_WIFI_OPEN, m_nSecurity);
  DDX_Radio(pDX, IDC_WIFI_IP_AUTO, m_nIpMode);
}

BOOL CWiFiSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(GetText(kTextWiFiTitle));
  ApplyCaptions(kCaptions, this);
  LoadWiFiSettings(m_settings, m_szSerial);
  if (const auto mac = ReadWiFiMacAddress()) SetDlgItemText(IDC_WIFI_MAC, Widen(*mac));
  ShowModeSettings(TRUE);
  // Keeps the edit box's original mask character, so OnShowPassword can restore it after setting
  // 0.
  m_chPassword = m_editPassword.GetPasswordChar();
  return TRUE;
}

void CWiFiSettingsDlg::ShowModeSettings(BOOL bSetTexts) {
  // A mode outside 0 and 1 can only come from a file written elsewhere; Save then stores into the
  // client fields, so the boxes show those.
  const WiFiText* ssid = &m_settings.clientSsid;
  const WiFiText* password = &m_settings.clientPassword;
  // Standalone mode has no IP settings, so its IP controls are disabled and its own security is
  // shown.
  if (m_settings.operationMode == kWiFiStandalone) {
    m_nMode = 0;
    for (int id : {IDC_WIFI_IP_ADDRESS, IDC_WIFI_IP_AUTO, IDC_WIFI_IP_MANUAL}) Enable(this, id, FALSE);
    ShowSecurity(m_settings.standaloneSecurity);
    ssid = &m_settings.standaloneSsid;
    password = &m_settings.standalonePassword;
  } else if (m_settings.operationMode == kWiFiClient) {
    m_nMode = 1;
    for (int id : {IDC_WIFI_IP_ADDRESS, IDC_WIFI_IP_AUTO, IDC_WIFI_IP_MANUAL}) Enable(this, id, TRUE);
    ShowSecurity(m_settings.clientSecurity);
    ShowIpMode(m_settings.clientIpMode);
  }
  if (bSetTexts) {
    m_editSsid.SetWindowText(WiFiTextToWide(*ssid));
    m_editPassword.SetWindowText(WiFiTextToWide(*password));
  }
  UpdateData(FALSE);
}

void CWiFiSettingsDlg::ShowSecurity(int value) {
  // A stored 3 shows as index 2; if Save is then pressed, SecurityFromRadio stores 2 in its place.
  if (value < kWiFiSecurityNone || value > 3) return;
  m_nSecurity = value == 3 ? 2 : value;
  const BOOL enable = value != kWiFiSecurityNone;
  Enable(this, IDC_WIFI_PASSWORD, enable);
  Enable(this, IDC_WIFI_SHOW_PASSWORD, enable);
}

void CWiFiSettingsDlg::ShowIpMode(int value) {
  if (value == kWiFiIpAutomatic) {
    m_nIpMode = 0;
    Enable(this, IDC_WIFI_IP_ADDRESS, FALSE);
  } else if (value == kWiFiIpManual) {
    m_nIpMode = 1;
    Enable(this, IDC_WIFI_IP_ADDRESS, TRUE);
    // Only manual mode refreshes the address box; automatic mode leaves the box's text as it was.
    ShowIpAddress(m_settings.clientIpAddress);
  }
}

void CWiFiSettingsDlg::ShowIpAddress(std::uint32_t address) { m_editIpAddress.SetWindowText(FormatIpAddress(address)); }

int CWiFiSettingsDlg::ParseIpAddress(std::uint32_t& address) {
  return ParseIpAddressText(m_editIpAddress.GetWindowText(), address);
}

int CWiFiSettingsDlg::SecurityFromRadio() const {
  // The -1 that DDX_Radio gives when no button is checked passes through unchanged.
  return m_nSecurity >= 0 && m_nSecurity <= 2 ? m_nSecurity : -1;
}

void CWiFiSettingsDlg::OnResetDefaults() {
  // Pulls the radio states in first; ShowModeSettings(TRUE) then overwrites the typed texts with
  // the defaults.
  UpdateData(TRUE);
  SetDefaultWiFiSettings(m_settings, m_szSerial);
  ShowModeSettings(TRUE);
}

void CWiFiSettingsDlg::OnStandalone() { SwitchMode(kWiFiStandalone); }

void CWiFiSettingsDlg::OnClient() { SwitchMode(kWiFiClient); }

void CWiFiSettingsDlg::SwitchMode(int mode) {
  UpdateData(TRUE);
  const bool toStandalone = mode == kWiFiStandalone;
  // Only a switch away from the other named mode keeps what was typed; a click on the mode already
  // shown reloads its stored texts.
  if (m_settings.operationMode == (toStandalone ? kWiFiClient : kWiFiStandalone)) {
    WiFiText& ssid = toStandalone ? m_settings.clientSsid : m_settings.standaloneSsid;
    WiFiText& password = toStandalone ? m_settings.clientPassword : m_settings.standalonePassword;
    const int security = toStandalone ? m_settings.clientSecurity : m_settings.standaloneSecurity;
    const std::wstring typedSsid = m_editSsid.GetWindowText();
    const std::wstring typedPassword = m_editPassword.GetWindowText();
    // An empty SSID box keeps the stored SSID. The password is taken only when the mode being left
    // has a security other than none, because its box is disabled when the security is none.
    const bool keepSsid = !typedSsid.empty();
    const bool keepPassword = security != kWiFiSecurityNone;
    // Both texts are checked before either is stored, so a refusal leaves the record unchanged.
    if ((keepSsid && !FitsWiFiText(typedSsid)) || (keepPassword && !FitsWiFiText(typedPassword))) {
      AfxMessageBox(kNotLatin1, MB_OK);
      ShowModeSettings(FALSE);  // the mode radio goes back to the mode that stays
      return;
    }
    if (keepSsid) StoreWiFiText(ssid, typedSsid);
    if (keepPassword) StoreWiFiText(password, typedPassword);
  }
  // Also reached for a click on the mode already shown, or from an unknown mode; the stored texts
  // are then reloaded unchanged.
  m_settings.operationMode = mode;
  ShowModeSettings(TRUE);
}

// An unknown mode writes into the client security, the same field ShowModeSettings reads for it.
void CWiFiSettingsDlg::SetModeSecurity(int security) {
  UpdateData(TRUE);
  (m_settings.operationMode == kWiFiStandalone ? m_settings.standaloneSecurity : m_settings.clientSecurity) = security;
  // FALSE keeps what was typed in the SSID and password boxes.
  ShowModeSettings(FALSE);
}

void CWiFiSettingsDlg::OnSecurityOpen() { SetModeSecurity(kWiFiSecurityNone); }
void CWiFiSettingsDlg::OnSecurityWpa() { SetModeSecurity(kWiFiSecurityWpa); }
void CWiFiSettingsDlg::OnSecurityWpa2() { SetModeSecurity(kWiFiSecurityWpa2); }

void CWiFiSettingsDlg::SetIpMode(int ipMode) {
  UpdateData(TRUE);
  // Stored even in standalone mode, where the IP controls are disabled.
  m_settings.clientIpMode = ipMode;
  ShowModeSettings(FALSE);
}

void CWiFiSettingsDlg::OnIpAutomatic() { SetIpMode(kWiFiIpAutomatic); }
void CWiFiSettingsDlg::OnIpManual() { SetIpMode(kWiFiIpManual); }

void CWiFiSettingsDlg::OnShowPassword() {
  UpdateData(TRUE);
  // A password character of 0 shows the text in the clear; m_chPassword brings the mask back.
  m_editPassword.SetPasswordChar(IsDlgButtonChecked(IDC_WIFI_SHOW_PASSWORD) == BST_CHECKED ? 0 : m_chPassword);
  UpdateData(FALSE);
  // Forces an immediate repaint, so the edit box shows the changed mask at once.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CWiFiSettingsDlg::OnOK() {
  UpdateData(TRUE);
  const std::wstring ssid = m_editSsid.GetWindowText();
  if (ssid.empty()) {
    AfxMessageBox(kNetworkNameEmpty, MB_OK);
    return;
  }
  if (!FitsWiFiText(ssid)) {
    AfxMessageBox(kNotLatin1, MB_OK);
    return;
  }
  WiFiText* passwordTarget = nullptr;
  if (m_settings.operationMode == kWiFiStandalone) {
    StoreWiFiText(m_settings.standaloneSsid, ssid);
    // The radio index is stored directly as the security value.
    m_settings.standaloneSecurity = SecurityFromRadio();
    passwordTarget = &m_settings.standalonePassword;
  } else {
    StoreWiFiText(m_settings.clientSsid, ssid);
    if (m_settings.clientIpMode == kWiFiIpManual) {
      // Parses straight into the record. On failure the SSID is already stored in m_settings, but
      // nothing is written to the file.
      if (ParseIpAddress(m_settings.clientIpAddress) != kIpAddressOk) {
        AfxMessageBox(kInvalidIpAddress, MB_OK);
        return;
      }
    } else if (m_settings.clientIpMode == kWiFiIpAutomatic) {
      // Automatic mode clears the stored address to 0.
      m_settings.clientIpAddress = 0;
    }
    m_settings.clientSecurity = SecurityFromRadio();
    // m_nIpMode mirrors clientIpMode through ShowIpMode and is copied back here.
    m_settings.clientIpMode = m_nIpMode;
    passwordTarget = &m_settings.clientPassword;
  }
  // With security none the stored password stays as it was.
  if (m_nSecurity != 0) {
    // m_nSecurity 0 is the "open" radio, so a password is required only for WPA or WPA2.
    const std::wstring password = m_editPassword.GetWindowText();
    if (password.empty()) {
      AfxMessageBox(kPasswordEmpty, MB_OK);
      return;
    }
    // StoreWiFiText refuses text that does not fit one byte per character.
    if (!StoreWiFiText(*passwordTarget, password)) {
      AfxMessageBox(kNotLatin1, MB_OK);
      return;
    }
  }
  // The file is written only after every check has passed; a failed write leaves the dialog open.
  if (!WriteWiFiSettings(m_settings)) {
    AfxMessageBox(kSaveFailed, MB_OK);
    return;
  }
  EndDialog(IDOK);
}
