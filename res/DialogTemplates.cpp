// The program's dialog templates, in dialog units of "MS Shell Dlg" 8 pt. Captions here are only what
// a template holds; every dialog sets its real captions from the text catalogue when it opens.
#include "platform/ui/DialogTemplate.h"
#include "res/Resource.h"

namespace {

// Style for the single-line edits: a border, a tab stop and horizontal scrolling. The password and
// MAC fields add ES_PASSWORD or ES_READONLY to it.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// The modal dialogs' frame: WS_SYSMENU gives them a close box, and DS_SETFONT makes the font named
// in each template apply.
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
using C = ControlClass;

// Unlike kPopup, this has WS_VISIBLE and no WS_SYSMENU, so the main window shows itself and has no
// close box. Exit is IDOK, and "Start update" is the default button that Enter presses. The
// right-column buttons end at x 293, 7 units inside the 300-unit width. The file label and bar (y
// 174, 186) sit above the count label and overall bar (y 204, 216), under the status log.
const DialogTemplate kMainWindow{
    IDD_KORU7_DIALOG, WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
    300, 228, L"KORU-7", L"MS Shell Dlg", 8,
    {
        {IDOK, C::Button, BS_PUSHBUTTON | WS_TABSTOP, 212, 194, 81, 28, L"Exit"},
        {IDC_START_UPDATE, C::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 211, 70, 82, 28, L"Start update"},
        {IDC_STATUS_LOG, C::Edit, ES_MULTILINE | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 18, 195, 143, nullptr},
        {IDC_STATUS_LABEL, C::Static, SS_LEFT, 7, 7, 196, 8, L"Status"},
        {IDC_SERIAL_LABEL, C::Static, SS_LEFT, 210, 7, 83, 8, L"Serial number"},
        {IDC_SERIAL, C::Edit, kEdit, 211, 19, 82, 14, nullptr},
        {IDC_PASSWORD_LABEL, C::Static, SS_LEFT, 212, 36, 81, 8, L"Password"},
        {IDC_PASSWORD, C::Edit, ES_PASSWORD | kEdit, 211, 47, 82, 14, nullptr},
        {IDC_NOTIFY, C::Button, BS_AUTOCHECKBOX | WS_TABSTOP, 213, 105, 80, 10, L"Receive update news"},
        {IDC_CHANGE_USER_INFO, C::Button, BS_PUSHBUTTON | WS_TABSTOP, 212, 125, 81, 14, L"Change user info"},
        {IDC_PROGRESS_OVERALL, C::Progress, WS_BORDER, 7, 216, 196, 5, nullptr},
        {IDC_PROGRESS_FILE, C::Progress, WS_BORDER, 7, 186, 196, 5, nullptr},
        {IDC_COUNT_LABEL, C::Static, SS_LEFT, 7, 204, 64, 8, L"Static"},
        {IDC_FILE_LABEL, C::Static, SS_LEFT, 7, 174, 196, 8, L"Static"},
        {IDC_DOWNLOAD_MANUAL, C::Button, BS_PUSHBUTTON | WS_TABSTOP, 212, 145, 81, 14, L"Download user manual"},
        {IDC_WIFI_SETTINGS, C::Button, BS_PUSHBUTTON | WS_TABSTOP, 212, 165, 81, 14, L"WiFi settings"},
    }};

// The postal-code label is the only IDC_STATIC control here, which lets CRegDialog's caption table
// reach it by that id. The zip edit, 48 units wide from x 25, sits just right of that 17-unit
// label, which ends at x 24. Cancel ends at x 210, 7 units inside the 217-unit width.
const DialogTemplate kRegistration{
    IDD_REGISTRATION, kPopup, 217, 161, L"User registration", L"MS Shell Dlg", 8,
    {
        {IDOK, C::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 123, 139, 41, 15, L"OK"},
        {IDCANCEL, C::Button, BS_PUSHBUTTON | WS_TABSTOP, 172, 139, 38, 15, L"Cancel"},
        {IDC_REG_NAME, C::Edit, kEdit, 7, 18, 105, 14, nullptr},
        {IDC_REG_COMPANY, C::Edit, kEdit, 7, 45, 105, 14, nullptr},
        {IDC_REG_DISTRIBUTOR, C::Edit, kEdit, 7, 76, 105, 14, nullptr},
        {IDC_REG_ZIP, C::Edit, kEdit, 25, 105, 48, 14, nullptr},
        {IDC_REG_ADDRESS1, C::Edit, kEdit, 7, 123, 105, 14, nullptr},
        {IDC_REG_ADDRESS2, C::Edit, kEdit, 7, 140, 105, 14, nullptr},
        {IDC_REG_PHONE, C::Edit, kEdit, 124, 18, 85, 14, nullptr},
        {IDC_REG_FAX, C::Edit, kEdit, 124, 45, 85, 14, nullptr},
        {IDC_REG_EMAIL, C::Edit, kEdit, 124, 76, 85, 14, nullptr},
        {IDC_REG_NAME_LABEL, C::Static, SS_LEFT, 7, 6, 105, 8, L"Name"},
        {IDC_REG_COMPANY_LABEL, C::Static, SS_LEFT, 7, 34, 106, 8, L"Company"},
        {IDC_REG_DISTRIBUTOR_LABEL, C::Static, SS_LEFT, 7, 64, 106, 8, L"Distributor"},
        {IDC_REG_ADDRESS_LABEL, C::Static, SS_LEFT, 7, 94, 105, 8, L"Address"},
        {IDC_STATIC, C::Static, SS_LEFT, 7, 108, 17, 8, L"P.C."},
        {IDC_REG_PHONE_LABEL, C::Static, SS_LEFT, 124, 6, 86, 8, L"Phone"},
        {IDC_REG_FAX_LABEL, C::Static, SS_LEFT, 124, 34, 86, 8, L"Fax"},
        {IDC_REG_EMAIL_LABEL, C::Static, SS_LEFT, 124, 64, 86, 8, L"Email"},
    }};

// WS_GROUP on Standalone, Open and Automatic (DHCP) starts each of the three radio sets, so a
// choice in one set leaves the others alone. The radio buttons after each first one carry no
// WS_GROUP and so belong to its set. The MAC field is read-only and the password edit masks its
// text. Save starts at x 7, and Cancel ends at 238 of the 245-unit width, matching the Reset
// button's span from 7 to 238.
const DialogTemplate kWiFiSettings{
    IDD_WIFI_SETTINGS, kPopup, 245, 191, L"WiFi settings", L"MS Shell Dlg", 8,
    {
        {IDOK, C::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 170, 90, 14, L"Save"},
        {IDCANCEL, C::Button, BS_PUSHBUTTON | WS_TABSTOP, 151, 170, 87, 14, L"Cancel"},
        {IDC_WIFI_MODE_GROUP, C::Button, BS_GROUPBOX, 7, 7, 113, 37, L"Operation mode"},
        {IDC_WIFI_STANDALONE, C::Button, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 17, 109, 10, L"Standalone"},
        {IDC_WIFI_CLIENT, C::Button, BS_AUTORADIOBUTTON, 7, 30, 113, 10, L"Client"},
        {IDC_WIFI_SECURITY_GROUP, C::Button, BS_GROUPBOX, 129, 7, 109, 57, L"Security"},
        {IDC_WIFI_OPEN, C::Button, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 138, 17, 100, 10, L"Open"},
        {IDC_WIFI_WPA, C::Button, BS_AUTORADIOBUTTON, 138, 30, 100, 10, L"WPA"},
        {IDC_WIFI_WPA2, C::Button, BS_AUTORADIOBUTTON, 138, 43, 100, 10, L"WPA2"},
        {IDC_WIFI_SSID_LABEL, C::Static, SS_LEFT, 7, 75, 56, 8, L"SSID"},
        {IDC_WIFI_SSID, C::Edit, kEdit, 64, 73, 174, 14, nullptr},
        {IDC_WIFI_PASSWORD_LABEL, C::Static, SS_LEFT, 7, 93, 57, 8, L"Password"},
        {IDC_WIFI_PASSWORD, C::Edit, ES_PASSWORD | kEdit, 64, 90, 174, 14, nullptr},
        {IDC_WIFI_IP_GROUP, C::Button, BS_GROUPBOX, 7, 112, 231, 40, L"IP Address"},
        {IDC_WIFI_IP_AUTO, C::Button, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 125, 144, 10, L"Automatic (DHCP)"},
        {IDC_WIFI_IP_MANUAL, C::Button, BS_AUTORADIOBUTTON, 7, 138, 47, 10, L"Manual"},
        {IDC_WIFI_IP_ADDRESS, C::Edit, kEdit, 57, 137, 101, 14, nullptr},
        {IDC_WIFI_RESET, C::Button, BS_PUSHBUTTON | WS_TABSTOP, 7, 153, 231, 14, L"Reset to defaults"},
        {IDC_WIFI_SHOW_PASSWORD, C::Button, BS_AUTOCHECKBOX | WS_TABSTOP, 162, 105, 76, 10, L"Show password"},
        {IDC_WIFI_MAC_LABEL, C::Static, SS_LEFT, 7, 46, 47, 8, L"MAC Address"},
        {IDC_WIFI_MAC, C::Edit, ES_READONLY | kEdit, 7, 56, 113, 14, nullptr},
    }};

// The rich edit fills the dialog except for 7-unit margins: 7 + 364 + 7 = 378 across, and from y 7
// to 240 above the buttons. The buttons end at 258, leaving 7 units of the 265 height. Accept sits
// at the left margin and Deny ends at 371, the right margin.
const DialogTemplate kAgreement{
    IDD_AGREEMENT, kPopup, 378, 265, L"Privacy policy", L"MS Shell Dlg", 8,
    {
        {IDOK, C::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 7, 244, 50, 14, L"Accept"},
        {IDCANCEL, C::Button, BS_PUSHBUTTON | WS_TABSTOP, 321, 244, 50, 14, L"Deny"},
        {IDC_POLICY_TEXT, C::RichEdit,
         ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 7, 364, 233, nullptr},
    }};

}  // namespace

// A linear search of the four templates by id; any other id gives null.
const DialogTemplate* FindDialogTemplate(UINT id) {
  for (const DialogTemplate* t : {&kMainWindow, &kRegistration, &kWiFiSettings, &kAgreement})
    if (t->id == id) return t;
  return nullptr;
}
