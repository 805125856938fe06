#include "tests/app/window/MainWindowFixture.h"

// The hidden WiFi button's command opens the dialog with the serial number as last exchanged with its
// field, cut to 20 characters.
TEST_F(MainWindowTest, WiFiCommandOpensTheDialogWithTheExchangedSerial) {
  HWND h = Open([](CTesselDlg& dlg) { dlg.m_strSerial = L"ABCDEFGHIJKLMNOPQRSTUVWXY"; });
  ASSERT_TRUE(h);
  EXPECT_FALSE(script.Click(h, IDC_WIFI_SETTINGS)) << "the button stays hidden";
  ASSERT_EQ(script.Control(h, IDC_SERIAL).text, L"ABCDEFGHIJKLMNOPQRSTUVWXY");
  // Typed, not exchanged: the dialog still gets the serial number that the field was last filled from.
  ASSERT_TRUE(script.Type(h, IDC_SERIAL, L"typed-later"));
  ASSERT_TRUE(PostMessage(h, WM_COMMAND, MAKEWPARAM(IDC_WIFI_SETTINGS, BN_CLICKED), 0));
  HWND wifi = script.WaitForDialog(IDD_WIFI_SETTINGS);
  ASSERT_TRUE(wifi);
  EXPECT_EQ(script.Control(wifi, IDC_WIFI_SSID).text, L"QMR-X-ABCDEFGHIJKLMNOPQRST");
  ASSERT_TRUE(script.Escape(wifi));
  ASSERT_TRUE(script.WaitForClosed(wifi));
  // The result is ignored: the main window carries on.
  EXPECT_TRUE(script.State(h));
  EXPECT_FALSE(m_ended);
  EXPECT_FALSE(card.Exists("wifi"));
}
