/*
 * Opens the WiFi dialog under a Japanese locale and checks that each caption comes from the
 * Japanese catalogue while the save error stays in English.
 */
#include "tests/wifi/WiFiDialogFixture.h"

// Runs with a Japanese locale: the captions follow the catalogue, the dialog's messages stay English.
TEST_F(WiFiDialogTest, JapaneseCaptionsAndEnglishMessages) {
  ASSERT_TRUE(Open());
  const WindowState s = *script.State(m_hDlg);
  EXPECT_EQ(s.text, L"WiFiの設定");
  const std::pair<int, const wchar_t*> captions[] = {
      {IDOK, L"保存"}, {IDCANCEL, L"キャンセル"}, {IDC_WIFI_MODE_GROUP, L"モード"},
      {IDC_WIFI_STANDALONE, L"スタンドアロン"}, {IDC_WIFI_CLIENT, L"クライアント"},
      {IDC_WIFI_SECURITY_GROUP, L"セキュリティ"}, {IDC_WIFI_OPEN, L"なし"}, {IDC_WIFI_WPA, L"WPA"},
      {IDC_WIFI_WPA2, L"WPA2"}, {IDC_WIFI_SSID_LABEL, L"SSID"}, {IDC_WIFI_PASSWORD_LABEL, L"パスワード"},
      {IDC_WIFI_IP_GROUP, L"IP アドレス"}, {IDC_WIFI_IP_AUTO, L"自動"}, {IDC_WIFI_IP_MANUAL, L"手動"},
      {IDC_WIFI_RESET, L"設定リセット"}, {IDC_WIFI_SHOW_PASSWORD, L"パスワードを表示"},
      {IDC_WIFI_MAC_LABEL, L"MAC アドレス"}};
  for (auto [id, caption] : captions) EXPECT_EQ(s.Child(id)->text, caption) << id;
  // An empty SSID is the first thing Save checks, so it is the quickest way to make Save show a
  // message.
  ASSERT_TRUE(Type(IDC_WIFI_SSID, L""));
  EXPECT_EQ(SaveExpectingMessage().text, L"Error: Network name is empty");
}
