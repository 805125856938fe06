/*
 * Drives the WiFi settings dialog through the fixture: stores a settings file on the card, opens
 * the dialog, clicks and types through the script renderer and reads back what was saved. Each
 * operation mode keeps its own SSID, password and security, and the client mode also has an IP
 * mode and address. Click waits through Sync, so each check sees the dialog after it has handled
 * the click. script.Click alone is used where a message box or the dialog's end follows.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/wifi/WiFiDialogFixture.h"

namespace {

namespace fs = std::filesystem;

// Standalone "alpha" with WPA2, client "beta" with WPA and the manual address 10.0.0.1.
WiFiSettingsRecord TwoNetworks() {
  // Both modes hold different values, so a mix-up between them would show.
  WiFiSettingsRecord r{};
  r.operationMode = kWiFiStandalone;
  r.standaloneSsid = TextField("alpha");
  r.standalonePassword = TextField("pw-alpha");
  r.standaloneSecurity = kWiFiSecurityWpa2;
  r.clientSsid = TextField("beta");
  r.clientPassword = TextField("pw-beta");
  r.clientSecurity = kWiFiSecurityWpa;
  r.clientIpMode = kWiFiIpManual;
  r.clientIpAddress = 0x0A000001;
  return r;
}

// The encoded record without the checksum that StoreSettings appends, used to compare whole
// records byte for byte.
std::string Bytes(const WiFiSettingsRecord& record) {
  const WiFiSettingsBytes b = EncodeWiFiSettings(record);
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

// The address box and both IP radios; standalone mode disables all three.
constexpr int kIpControls[] = {IDC_WIFI_IP_ADDRESS, IDC_WIFI_IP_AUTO, IDC_WIFI_IP_MANUAL};

}  // namespace

// With no settings file the dialog shows the SSID built from the serial, no password, Standalone,
// Open and Automatic, and the MAC address from wifi/mac.txt without its line ending.
TEST_F(WiFiDialogTest, OpensWithCatalogueCaptionsTheDefaultsAndTheMacAddress) {
  card.Write("wifi/mac.txt", "00:1A:2B:3C:4D:5E\r\n");
  ASSERT_TRUE(Open(L"1234"));
  const WindowState s = *script.State(m_hDlg);
  EXPECT_EQ(s.text, L"WiFi settings");
  const std::pair<int, const wchar_t*> captions[] = {
      {IDOK, L"Save"}, {IDCANCEL, L"Cancel"}, {IDC_WIFI_MODE_GROUP, L"Operation mode"},
      {IDC_WIFI_STANDALONE, L"Standalone"}, {IDC_WIFI_CLIENT, L"Client"}, {IDC_WIFI_SECURITY_GROUP, L"Security"},
      {IDC_WIFI_OPEN, L"Open"}, {IDC_WIFI_WPA, L"WPA"}, {IDC_WIFI_WPA2, L"WPA2"}, {IDC_WIFI_SSID_LABEL, L"SSID"},
      {IDC_WIFI_PASSWORD_LABEL, L"Password"}, {IDC_WIFI_IP_GROUP, L"IP Address"},
      {IDC_WIFI_IP_AUTO, L"Automatic (DHCP)"}, {IDC_WIFI_IP_MANUAL, L"Manual"}, {IDC_WIFI_RESET, L"Reset to defaults"},
      {IDC_WIFI_SHOW_PASSWORD, L"Show password"}, {IDC_WIFI_MAC_LABEL, L"MAC Address"}};
  for (auto [id, caption] : captions) EXPECT_EQ(s.Child(id)->text, caption) << id;
  EXPECT_EQ(Text(IDC_WIFI_SSID), L"QMR-X-1234");
  EXPECT_EQ(Text(IDC_WIFI_PASSWORD), L"");
  // 0/0/0 is the first radio of each group: Standalone, Open, Automatic.
  EXPECT_EQ(Radios(), "0/0/0");
  EXPECT_FALSE(Enabled(IDC_WIFI_PASSWORD));
  EXPECT_FALSE(Enabled(IDC_WIFI_SHOW_PASSWORD));
  // Open security disables the password and its show box, and standalone mode disables every IP
  // control.
  for (int id : kIpControls) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_EQ(Text(IDC_WIFI_MAC), L"00:1A:2B:3C:4D:5E");
  EXPECT_FALSE(Type(IDC_WIFI_MAC, L"x")) << "the MAC address is read-only";
  // Cancel discards the edits and writes nothing.
  ASSERT_TRUE(Type(IDC_WIFI_SSID, L"changed"));
  ASSERT_TRUE(script.Click(m_hDlg, IDCANCEL));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_result, IDCANCEL);
  EXPECT_FALSE(card.Exists("wifi/wifisettings.dat"));
}

// Without wifi/mac.txt the MAC box is empty and the dialog is the only open window.
TEST_F(WiFiDialogTest, MissingMacFileLeavesTheBoxEmptyWithoutAMessage) {
  ASSERT_TRUE(Open());
  // Initialisation runs before the dialog is shown, so a message from it would be open by now.
  EXPECT_EQ(script.OpenWindows().size(), 1u);
  EXPECT_EQ(Text(IDC_WIFI_MAC), L"");
}

TEST_F(WiFiDialogTest, ModeSwitchesKeepTheSsidTypedForEachMode) {
  StoreSettings(TwoNetworks());
  ASSERT_TRUE(Open());
  EXPECT_EQ(Text(IDC_WIFI_SSID), L"alpha");
  // The IP group shows index 0 here although the client's mode is manual. After a visit to client
  // mode it stays on Manual, as 0/2/1 below shows.
  EXPECT_EQ(Radios(), "0/2/0");
  // Standalone mode disables the IP controls although the client's IP mode is manual.
  for (int id : kIpControls) EXPECT_FALSE(Enabled(id)) << id;

  ASSERT_TRUE(Type(IDC_WIFI_SSID, L"alpha2"));
  ASSERT_TRUE(Type(IDC_WIFI_PASSWORD, L"pw-a2"));
  // Switching keeps alpha2 and pw-a2 for standalone and loads the client's texts. 1/1/1 is Client,
  // WPA, Manual.
  ASSERT_TRUE(Click(IDC_WIFI_CLIENT));
  EXPECT_EQ(Text(IDC_WIFI_SSID), L"beta");
  EXPECT_EQ(Text(IDC_WIFI_PASSWORD), L"pw-beta");
  EXPECT_EQ(Radios(), "1/1/1");
  for (int id : kIpControls) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_EQ(Text(IDC_WIFI_IP_ADDRESS), L"10.0.0.1");

  ASSERT_TRUE(Type(IDC_WIFI_SSID, L"beta2"));
  // Coming back shows the texts typed before the switch, not the stored alpha.
  ASSERT_TRUE(Click(IDC_WIFI_STANDALONE));
  EXPECT_EQ(Text(IDC_WIFI_SSID), L"alpha2");
  EXPECT_EQ(Text(IDC_WIFI_PASSWORD), L"pw-a2");
  EXPECT_EQ(Radios(), "0/2/1");
  for (int id : kIpControls) EXPECT_FALSE(Enabled(id)) << id;
  ASSERT_TRUE(Click(IDC_WIFI_CLIENT));
  EXPECT_EQ(Text(IDC_WIFI_SSID), L"beta2");

  // An emptied box does not replace the SSID of the mode that is left.
  ASSERT_TRUE(Type(IDC_WIFI_SSID, L""));
  ASSERT_TRUE(Click(IDC_WIFI_STANDALONE));
  EXPECT_EQ(Text(IDC_WIFI_SSID), L"alpha2");
  ASSERT_TRUE(Click(IDC_WIFI_CLIENT));
  EXPECT_EQ(Text(IDC_WIFI_SSID), L"beta2");

  // The radio of the mode already shown reloads its stored texts.
  ASSERT_TRUE(Type(IDC_WIFI_SSID, L"unsaved"));
  ASSERT_TRUE(Type(IDC_WIFI_PASSWORD, L"unsaved-pw"));
  // Clicking Client while already in client mode reloads beta2, which was kept at the earlier
  // switch, and the stored pw-beta, dropping both unsaved texts.
  ASSERT_TRUE(Click(IDC_WIFI_CLIENT));
  EXPECT_EQ(Text(IDC_WIFI_SSID), L"beta2");
  EXPECT_EQ(Text(IDC_WIFI_PASSWORD), L"pw-beta");

  ASSERT_TRUE(script.Click(m_hDlg, IDOK));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_result, IDOK);
  // The saved record has the mode shown last, the texts kept for each mode, and the client's
  // stored address unchanged.
  const WiFiSettingsRecord saved = SavedSettings();
  EXPECT_EQ(saved.operationMode, kWiFiClient);
  EXPECT_EQ(FieldText(saved.standaloneSsid), "alpha2");
  EXPECT_EQ(FieldText(saved.standalonePassword), "pw-a2");
  EXPECT_EQ(saved.standaloneSecurity, kWiFiSecurityWpa2);
  EXPECT_EQ(FieldText(saved.clientSsid), "beta2");
  EXPECT_EQ(FieldText(saved.clientPassword), "pw-beta");
  EXPECT_EQ(saved.clientSecurity, kWiFiSecurityWpa);
  EXPECT_EQ(saved.clientIpMode, kWiFiIpManual);
  EXPECT_EQ(saved.clientIpAddress, 0x0A000001u);
}

// Standalone is stored with WPA, so the password is enabled at the start. Choosing Open disables
// it, and the typed text is dropped when the mode is left.
TEST_F(WiFiDialogTest, SecurityNoneDisablesThePasswordAndKeepsTheStoredOne) {
  WiFiSettingsRecord stored = TwoNetworks();
  stored.standaloneSecurity = kWiFiSecurityWpa;
  StoreSettings(stored);
  ASSERT_TRUE(Open());
  EXPECT_TRUE(Enabled(IDC_WIFI_PASSWORD));
  EXPECT_TRUE(Enabled(IDC_WIFI_SHOW_PASSWORD));
  ASSERT_TRUE(Type(IDC_WIFI_PASSWORD, L"typed"));
  ASSERT_TRUE(Click(IDC_WIFI_OPEN));
  EXPECT_EQ(Radios(), "0/0/0");
  EXPECT_FALSE(Enabled(IDC_WIFI_PASSWORD));
  EXPECT_FALSE(Enabled(IDC_WIFI_SHOW_PASSWORD));
  EXPECT_FALSE(Type(IDC_WIFI_PASSWORD, L"more"));
  // With security none the typed password is not kept when the mode is left.
  ASSERT_TRUE(Click(IDC_WIFI_CLIENT));
  ASSERT_TRUE(Click(IDC_WIFI_STANDALONE));
  // Back in standalone the stored pw-alpha returns, and it is saved with security none.
  EXPECT_EQ(Text(IDC_WIFI_PASSWORD), L"pw-alpha");
  EXPECT_FALSE(Enabled(IDC_WIFI_PASSWORD));
  ASSERT_TRUE(script.Click(m_hDlg, IDOK));
  ASSERT_TRUE(WaitForEnd());
  const WiFiSettingsRecord saved = SavedSettings();
  EXPECT_EQ(saved.standaloneSecurity, kWiFiSecurityNone);
  EXPECT_EQ(FieldText(saved.standalonePassword), "pw-alpha");
}

// In client mode a manual address must parse into four numbers. 192.168.1 and an empty box each
// give one plain OK box, and both the dialog and the entry stay.
TEST_F(WiFiDialogTest, ManualIpAddressMustHoldFourNumbers) {
  WiFiSettingsRecord stored = TwoNetworks();
  stored.operationMode = kWiFiClient;
  StoreSettings(stored);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Text(IDC_WIFI_IP_ADDRESS), L"10.0.0.1");
  for (const wchar_t* typed : {L"192.168.1", L""}) {
    ASSERT_TRUE(Type(IDC_WIFI_IP_ADDRESS, typed));
    const auto box = SaveExpectingMessage();
    EXPECT_EQ(box.text, L"Invalid IP address") << typed;
    EXPECT_EQ(box.Icon(), 0u);
    EXPECT_EQ(box.Buttons(), static_cast<UINT>(MB_OK));
    // Lets the dialog finish handling the click before m_ended and the box text are checked.
    ASSERT_TRUE(Sync());
    EXPECT_FALSE(m_ended);
    EXPECT_EQ(Text(IDC_WIFI_IP_ADDRESS), typed) << "the entry stays for correction";
  }
  // A security or IP radio redraws the box from the stored address, which the failed saves kept.
  ASSERT_TRUE(Type(IDC_WIFI_IP_ADDRESS, L"1.2.3.4"));
  ASSERT_TRUE(Click(IDC_WIFI_WPA2));
  EXPECT_EQ(Text(IDC_WIFI_IP_ADDRESS), L"10.0.0.1");
  ASSERT_TRUE(Type(IDC_WIFI_IP_ADDRESS, L"1.2.3.4"));
  ASSERT_TRUE(Click(IDC_WIFI_IP_MANUAL));
  EXPECT_EQ(Text(IDC_WIFI_IP_ADDRESS), L"10.0.0.1");

  ASSERT_TRUE(Type(IDC_WIFI_IP_ADDRESS, L"192.168.1.10"));
  ASSERT_TRUE(script.Click(m_hDlg, IDOK));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_result, IDOK);
  EXPECT_EQ(card.Read("wifi/wifisettings.dat").substr(272, 4), "\x0A\x01\xA8\xC0");
  EXPECT_EQ(SavedSettings().clientSecurity, kWiFiSecurityWpa2);
}

// Automatic saves zeros over the eight bytes from offset 268, which include the four at 272 that
// hold the manual address. Reopening keeps Automatic, and Manual then shows 0.0.0.0.
TEST_F(WiFiDialogTest, AutomaticIpIsSavedAsZeroAndShownAsZerosAfterwards) {
  WiFiSettingsRecord stored = TwoNetworks();
  stored.operationMode = kWiFiClient;
  StoreSettings(stored);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Click(IDC_WIFI_IP_AUTO));
  EXPECT_EQ(Radios(), "1/1/0");
  EXPECT_FALSE(Enabled(IDC_WIFI_IP_ADDRESS));
  EXPECT_TRUE(Enabled(IDC_WIFI_IP_MANUAL));
  ASSERT_TRUE(script.Click(m_hDlg, IDOK));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(card.Read("wifi/wifisettings.dat").substr(268, 8), std::string(8, '\0'));

  ASSERT_TRUE(Open());
  EXPECT_EQ(Radios(), "1/1/0");
  ASSERT_TRUE(Click(IDC_WIFI_IP_MANUAL));
  EXPECT_TRUE(Enabled(IDC_WIFI_IP_ADDRESS));
  EXPECT_EQ(Text(IDC_WIFI_IP_ADDRESS), L"0.0.0.0");
}

// Stored security 3 has no radio and shows as WPA2. Only the mode being saved is rewritten to 2;
// the client keeps 3.
TEST_F(WiFiDialogTest, StoredSecurity3ShowsWpa2AndIsSavedAs2) {
  WiFiSettingsRecord stored = TwoNetworks();
  stored.standaloneSecurity = 3;
  stored.clientSecurity = 3;
  StoreSettings(stored);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Radios(), "0/2/0");
  EXPECT_TRUE(Enabled(IDC_WIFI_PASSWORD));
  ASSERT_TRUE(script.Click(m_hDlg, IDOK));
  ASSERT_TRUE(WaitForEnd());
  const WiFiSettingsRecord saved = SavedSettings();
  EXPECT_EQ(saved.standaloneSecurity, kWiFiSecurityWpa2);
  EXPECT_EQ(saved.clientSecurity, 3) << "the mode not saved keeps its value as read";
}

TEST_F(WiFiDialogTest, ResetToDefaultsResetsBothModes) {
  WiFiSettingsRecord stored = TwoNetworks();
  stored.operationMode = kWiFiClient;
  // A non-zero reserved value lets the final byte comparison show that reset clears it too.
  stored.reserved = 0xDEADBEEF;
  StoreSettings(stored);
  // Reset sets both modes to the defaults for serial SN-77. Standalone shows the default SSID with
  // Open security; client has an empty SSID and password, Open and Automatic.
  ASSERT_TRUE(Open(L"SN-77"));
  ASSERT_TRUE(Click(IDC_WIFI_RESET));
  EXPECT_EQ(Radios(), "0/0/1");
  EXPECT_EQ(Text(IDC_WIFI_SSID), L"QMR-X-SN-77");
  EXPECT_EQ(Text(IDC_WIFI_PASSWORD), L"");
  EXPECT_FALSE(Enabled(IDC_WIFI_PASSWORD));
  for (int id : kIpControls) EXPECT_FALSE(Enabled(id)) << id;
  ASSERT_TRUE(Click(IDC_WIFI_CLIENT));
  EXPECT_EQ(Text(IDC_WIFI_SSID), L"");
  EXPECT_EQ(Text(IDC_WIFI_PASSWORD), L"");
  EXPECT_EQ(Radios(), "1/0/0");
  EXPECT_FALSE(Enabled(IDC_WIFI_IP_ADDRESS));
  ASSERT_TRUE(Click(IDC_WIFI_STANDALONE));
  ASSERT_TRUE(script.Click(m_hDlg, IDOK));
  ASSERT_TRUE(WaitForEnd());
  WiFiSettingsRecord defaults{};
  SetDefaultWiFiSettings(defaults, "SN-77");
  // Compares the whole encoded record with the one SetDefaultWiFiSettings builds for the same
  // serial.
  EXPECT_EQ(Bytes(SavedSettings()), Bytes(defaults));
}

TEST_F(WiFiDialogTest, ShowPasswordSwitchesBetweenPlainTextAndTheOriginalMask) {
  StoreSettings(TwoNetworks());
  ASSERT_TRUE(Open());
  // The mask read at opening, which the second click must restore exactly.
  const wchar_t mask = Control(IDC_WIFI_PASSWORD).passwordChar;
  ASSERT_NE(mask, 0);
  ASSERT_TRUE(Click(IDC_WIFI_SHOW_PASSWORD));
  EXPECT_TRUE(Checked(IDC_WIFI_SHOW_PASSWORD));
  EXPECT_EQ(Control(IDC_WIFI_PASSWORD).passwordChar, 0);
  ASSERT_TRUE(Click(IDC_WIFI_SHOW_PASSWORD));
  EXPECT_FALSE(Checked(IDC_WIFI_SHOW_PASSWORD));
  EXPECT_EQ(Control(IDC_WIFI_PASSWORD).passwordChar, mask);
  // The radio groups are written back unchanged.
  EXPECT_EQ(Radios(), "0/2/0");
}

// Save checks the SSID first, then the password, which WPA needs, and then writes the file. Each
// failure shows one plain OK box and keeps the dialog and both texts.
TEST_F(WiFiDialogTest, SaveChecksInOrderAndStaysOpenOnEachFailure) {
  ASSERT_TRUE(Open());
  ASSERT_TRUE(Click(IDC_WIFI_WPA));
  ASSERT_TRUE(Type(IDC_WIFI_SSID, L""));
  struct Step {
    const wchar_t* ssid;
    const wchar_t* password;
    bool removeFolder;
    const wchar_t* message;
  };
  const Step steps[] = {
      {L"", L"", false, L"Error: Network name is empty"},
      {L"net", L"", false, L"Error: password is empty"},
      {L"net", L"pw", true, L"Error saving settings"},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(Type(IDC_WIFI_SSID, step.ssid));
    ASSERT_TRUE(Type(IDC_WIFI_PASSWORD, step.password));
    // Removing the wifi folder makes only the final write step fail.
    if (step.removeFolder) fs::remove_all(card.path() / "wifi");
    const auto box = SaveExpectingMessage();
    EXPECT_EQ(box.text, step.message);
    EXPECT_EQ(box.Icon(), 0u);
    EXPECT_EQ(box.Buttons(), static_cast<UINT>(MB_OK));
    ASSERT_TRUE(Sync());
    EXPECT_FALSE(m_ended) << step.message;
    EXPECT_EQ(Text(IDC_WIFI_SSID), step.ssid);
    EXPECT_EQ(Text(IDC_WIFI_PASSWORD), step.password);
  }
  // The failed save did not create the folder, so the test makes it before the save that must
  // succeed.
  EXPECT_FALSE(card.Exists("wifi")) << "the program never creates the folder";
  fs::create_directory(card.path() / "wifi");
  ASSERT_TRUE(script.Click(m_hDlg, IDOK));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_result, IDOK);
  const WiFiSettingsRecord saved = SavedSettings();
  EXPECT_EQ(FieldText(saved.standaloneSsid), "net");
  EXPECT_EQ(FieldText(saved.standalonePassword), "pw");
  EXPECT_EQ(saved.standaloneSecurity, kWiFiSecurityWpa);
}

// Save refuses an SSID or password with any character above 0xFF, such as U+20AC or U+0101. é
// (U+00E9) and â (U+00E2) pass and are saved as the single bytes E9 and E2.
TEST_F(WiFiDialogTest, TextsBeyondEightBitCharactersAreRefusedNotAltered) {
  StoreSettings(TwoNetworks());
  const std::string before = card.Read("wifi/wifisettings.dat");
  ASSERT_TRUE(Open());
  const wchar_t* refused = L"Error: SSID and password can hold only Latin-1 characters";
  ASSERT_TRUE(Type(IDC_WIFI_SSID, L"caf\u20AC"));
  EXPECT_EQ(SaveExpectingMessage().text, refused);
  ASSERT_TRUE(Type(IDC_WIFI_SSID, L"caf\u00E9"));
  ASSERT_TRUE(Type(IDC_WIFI_PASSWORD, L"p\u0101ss"));
  EXPECT_EQ(SaveExpectingMessage().text, refused);
  ASSERT_TRUE(Sync());
  EXPECT_FALSE(m_ended);
  // The refused saves left the stored file byte for byte as it was.
  EXPECT_EQ(card.Read("wifi/wifisettings.dat"), before);
  // Leaving the mode with such a text is refused too: the mode stays and so does the entry.
  ASSERT_TRUE(script.Click(m_hDlg, IDC_WIFI_CLIENT));
  EXPECT_EQ(script.AnswerMessageBox(IDOK).text, refused);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Radios(), "0/2/0");
  EXPECT_EQ(Text(IDC_WIFI_PASSWORD), L"p\u0101ss");
  ASSERT_TRUE(Type(IDC_WIFI_PASSWORD, L"p\u00E2ss"));
  ASSERT_TRUE(script.Click(m_hDlg, IDOK));
  ASSERT_TRUE(WaitForEnd());
  const WiFiSettingsRecord saved = SavedSettings();
  EXPECT_EQ(FieldText(saved.standaloneSsid), "caf\xE9");
  EXPECT_EQ(FieldText(saved.standalonePassword), "p\xE2ss");
}
