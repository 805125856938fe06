/*
 * Routes the test's sync message to OnSync in the test dialog.
 */
#include "tests/wifi/WiFiDialogFixture.h"

BEGIN_MESSAGE_MAP(CTestWiFiSettingsDlg, CWiFiSettingsDlg)
  ON_MESSAGE(WM_TEST_SYNC, &CTestWiFiSettingsDlg::OnSync)
END_MESSAGE_MAP()
