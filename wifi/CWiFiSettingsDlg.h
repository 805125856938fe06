#pragma once
// The editor of the tool's WiFi settings: both modes' SSID, password and security, the client's IP
// address, and the tool's MAC address read-only. Edits stay in the in-memory record until Save writes
// "wifi/wifisettings.dat"; Cancel writes nothing. Runs modally on the thread that opens it (the main
// thread) and keeps nothing after DoModal.
//
// The record's mode, security and IP-mode fields are the values that count; the radio indexes only
// mirror them, so every handler changes the record first and then redraws from it.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/Afx.h"
#include "wifi/WiFiSettingsRecord.h"

class CWiFiSettingsDlg : public CDialog {
 public:
  CWiFiSettingsDlg();

  // The opener's serial number, before DoModal: its first 20 characters are the serial text of the
  // default standalone SSID.
  void SetSerial(std::wstring_view serial) { m_szSerial = WiFiSerialText(serial); }

  // Shows the current mode's settings; with bSetTexts also puts its SSID and password into the boxes.
  void ShowModeSettings(BOOL bSetTexts);
  // Security 0 (none) disables the password box and "Show password"; 1 is WPA; 2 and 3 show WPA2.
  // Other values change nothing.
  void ShowSecurity(int value);
  // IP mode 0 (automatic) disables the IP box; 1 (manual) enables it and shows the stored address.
  // Other values change nothing.
  void ShowIpMode(int value);
  void ShowIpAddress(std::uint32_t address);
  // The IP box's address: 0, -1 when the box is empty, -2 when it does not hold four numbers.
  int ParseIpAddress(std::uint32_t& address);
  // The security radio index 0, 1 or 2 as the security value; -1 for anything else.
  int SecurityFromRadio() const;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Save: checks the current mode's entries, stores them and writes the file; every failed check
  // shows its message and leaves the dialog open with the entries in place.
  void OnOK() override;

  void OnResetDefaults();
  void OnStandalone();
  void OnClient();
  void OnSecurityOpen();
  void OnSecurityWpa();
  void OnSecurityWpa2();
  void OnIpAutomatic();
  void OnIpManual();
  void OnShowPassword();

  DECLARE_MESSAGE_MAP()

 private:
  void SetModeSecurity(int security);
  void SetIpMode(int ipMode);
  // Leaves the current mode for `mode`, keeping the SSID and password typed for the mode left.
  void SwitchMode(int mode);

  WiFiSettingsRecord m_settings{};
  std::string m_szSerial;
  int m_nMode = 0;
  int m_nSecurity = 0;
  int m_nIpMode = 0;
  wchar_t m_chPassword = 0;
  CEdit m_editSsid;
  CEdit m_editPassword;
  CEdit m_editIpAddress;
};
