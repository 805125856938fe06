/*
 * Control ids only need to be unique within one dialog, so the same number recurs across forms.
 * 1006 is both IDC_NOTIFY and IDC_REG_ADDRESS1, and 1003 is both IDC_PASSWORD and
 * IDC_WIFI_PASSWORD. When adding a control, check the numbers already used in its own dialog, not
 * across the whole file.
 */
#pragma once
// Ids of the program's resources: dialog templates, icons and controls.

// Dialog templates.
constexpr unsigned IDD_KORU7_DIALOG = 102;
// These dialog ids continue after the icon id 128, but dialogs and icons are separate resource
// types, so they would not clash even if the numbers were equal.
constexpr unsigned IDD_REGISTRATION = 129;
constexpr unsigned IDD_WIFI_SETTINGS = 130;
constexpr unsigned IDD_AGREEMENT = 131;

// Icons.
constexpr unsigned IDR_MAINFRAME = 128;

// Main window.
constexpr int IDC_START_UPDATE = 1000;
constexpr int IDC_STATUS_LOG = 1001;
constexpr int IDC_SERIAL = 1002;
constexpr int IDC_PASSWORD = 1003;
constexpr int IDC_NOTIFY = 1006;
constexpr int IDC_CHANGE_USER_INFO = 1007;
constexpr int IDC_PROGRESS_OVERALL = 1008;
constexpr int IDC_COUNT_LABEL = 1009;
constexpr int IDC_DOWNLOAD_MANUAL = 1010;
constexpr int IDC_WIFI_SETTINGS = 1012;
constexpr int IDC_STATUS_LABEL = 1030;
constexpr int IDC_SERIAL_LABEL = 1031;
constexpr int IDC_PASSWORD_LABEL = 1032;
constexpr int IDC_PROGRESS_FILE = 1045;
constexpr int IDC_FILE_LABEL = 1046;

// Registration form.
constexpr int IDC_REG_NAME = 1004;
constexpr int IDC_REG_COMPANY = 1005;
// 1006 and 1007 are also IDC_NOTIFY and IDC_CHANGE_USER_INFO in the main window, which is harmless
// only because the two controls live in different dialogs.
constexpr int IDC_REG_ADDRESS1 = 1006;
constexpr int IDC_REG_ADDRESS2 = 1007;
constexpr int IDC_REG_PHONE = 1008;
constexpr int IDC_REG_FAX = 1009;
constexpr int IDC_REG_EMAIL = 1010;
constexpr int IDC_REG_ZIP = 1011;
constexpr int IDC_REG_DISTRIBUTOR = 1013;
constexpr int IDC_REG_NAME_LABEL = 1033;
constexpr int IDC_REG_COMPANY_LABEL = 1034;
constexpr int IDC_REG_ADDRESS_LABEL = 1035;
constexpr int IDC_REG_PHONE_LABEL = 1036;
constexpr int IDC_REG_FAX_LABEL = 1037;
constexpr int IDC_REG_EMAIL_LABEL = 1038;
constexpr int IDC_REG_DISTRIBUTOR_LABEL = 1039;

// WiFi settings dialog.
constexpr int IDC_WIFI_PASSWORD = 1003;
// IDC_WIFI_RESET shares 1007 with IDC_CHANGE_USER_INFO and IDC_REG_ADDRESS2.
constexpr int IDC_WIFI_RESET = 1007;
constexpr int IDC_WIFI_STANDALONE = 1010;
constexpr int IDC_WIFI_CLIENT = 1011;
constexpr int IDC_WIFI_OPEN = 1012;
constexpr int IDC_WIFI_WPA = 1013;
constexpr int IDC_WIFI_WPA2 = 1014;
constexpr int IDC_WIFI_SSID = 1015;
constexpr int IDC_WIFI_IP_AUTO = 1017;
constexpr int IDC_WIFI_IP_MANUAL = 1018;
constexpr int IDC_WIFI_IP_ADDRESS = 1019;
constexpr int IDC_WIFI_SHOW_PASSWORD = 1021;
constexpr int IDC_WIFI_MAC = 1023;
// This is the same number as IDC_PASSWORD_LABEL in the main window.
constexpr int IDC_WIFI_PASSWORD_LABEL = 1032;
constexpr int IDC_WIFI_MODE_GROUP = 1040;
constexpr int IDC_WIFI_SECURITY_GROUP = 1041;
constexpr int IDC_WIFI_SSID_LABEL = 1042;
constexpr int IDC_WIFI_IP_GROUP = 1043;
constexpr int IDC_WIFI_MAC_LABEL = 1044;

// Privacy-policy agreement dialog.
constexpr int IDC_POLICY_TEXT = 1029;
