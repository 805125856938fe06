#include "app/CTesselDlg.h"
#include "wifi/CWiFiSettingsDlg.h"

void CTesselDlg::OnWiFiSettings() {
  // The serial number is taken as last exchanged with its field, not read from the field now.
  CWiFiSettingsDlg dlg;
  dlg.SetSerial(m_strSerial);
  dlg.DoModal();
}
