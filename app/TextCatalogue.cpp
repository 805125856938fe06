/*
 * Holds the user-interface texts in two tables keyed by number, one Japanese and one English. The
 * table is chosen once per process from the user's UI language and read through GetText. Each
 * table is scanned linearly up to its terminating id-0 entry. ApplyCaptions walks a list of
 * control and text id pairs and sets each control's caption. Some entries are printf-style
 * formats; entry 1 takes two strings and entries 58 and 59 an integer.
 */
#include "app/TextCatalogue.h"

#include "platform/os/UiLanguage.h"
#include "platform/ui/CWnd.h"

namespace {

// clang-format off
const TextEntry kJapaneseTable[] = {
    {1, L"%s  ｱｯﾌﾟﾃﾞｰﾄ ( v %s )"},
    {2, L"終了"},
    {3, L"アップデートチェック"},
    {4, L"診断ソフトダウンロード:"},
    {5, L"本体シリアルNO"},
    {6, L"パスワード"},
    {7, L"アップデート案内"},
    {8, L"登録内容変更"},
    {9, L"取扱説明書"},
    {10, L"WiFiの設定"},
    {11, L"ユーザー登録"},
    {12, L"送信"},
    {13, L"中止"},
    {14, L"お名前"},
    {15, L"会社名"},
    {16, L"  〒"},
    {17, L"住所"},
    {18, L"電話"},
    {19, L"ファックス"},
    {20, L"メールアドレス"},
    {21, L"購入店名"},
    {22, L"モード"},
    {23, L"クライアント"},
    {24, L"スタンドアロン"},
    {25, L"セキュリティ"},
    {26, L"なし"},
    {27, L"WPA"},
    {28, L"WPA2"},
    {29, L"SSID"},
    {30, L"IP アドレス"},
    {31, L"自動"},
    {32, L"手動"},
    {33, L"設定リセット"},
    {34, L"パスワードを表示"},
    {35, L"MAC アドレス"},
    {36, L"保存"},
    {37, L"キャンセル"},
    {38, L"This program must be copied to your SD Card"},
    {39, L"IDとパスワードを確認してください。"},
    {40, L"サーバーに接続しています... \r\n"},
    {41, L"サーバーからの応答がありません。"},
    {42, L"再試行してください。"},
    {43, L"認証確認がとれていません。もう一度登録しますか？"},
    {44, L"送信できませんでした！メールアドレスを確認して下さい。"},
    {45, L"登録できませんでした"},
    {46, L"メールを確認して認証を行ってください。"},
    {47, L"アップデートするためには認証作業が必要です。"},
    {49, L"本体とカードが一致しません。"},
    {50, L"現在のソフトは最新です。"},
    {51, L"インターネット接続を確認してください。"},
    {52, L"Downloading client udate... \r\n"},
    {53, L"Error downloading data"},
    {54, L"Memory Error"},
    {55, L"ダウンロード失敗 (1)"},
    {56, L"ダウンロード失敗 (2)"},
    {57, L"ダウンロード失敗 (3)"},
    {58, L"SDカードに書込みできません。 (%d)"},
    {59, L" - %d bytes:"},
    {60, L" OK\r\n\r\n"},
    {61, L"Update failed"},
    {62, L"No update needed"},
    {63, L"アップデート完了"},
    {64, L"ダウンロードソフト: "},
    {65, L"Uploading log files..."},
    {66, L"取扱説明書ダウンロード..."},
    {67, L"File cannot be saved"},
    {68, L"未入力欄があります。"},
    {69, L"新しいアプリケーションに変わっています\n\"アップデートチェック\"を行ってから\n\"登録内容変更\"へお進みください"},
    {70, L"ファイル"},
    {71, L"ユーザー登録につきまして"},
    {72, L"同意する"},
    {73, L"同意しない"},
    {0, L""},
};

// The English table serves every UI language other than Japanese. An id absent from a table, such
// as 48 in both or 65 here, looks up as an empty string.
const TextEntry kEnglishTable[] = {
    {1, L"%s software update ( v %s )"},
    {2, L"Exit"},
    {3, L"Start update"},
    {4, L"Status"},
    {5, L"Serial number"},
    {6, L"Password"},
    {7, L"Receive update news"},
    {8, L"Change user info"},
    {9, L"Download user manual"},
    {10, L"WiFi settings"},
    {11, L"User registration"},
    {12, L"OK"},
    {13, L"Cancel"},
    {14, L"Name"},
    {15, L"Company"},
    {16, L"P.C."},
    {17, L"Address"},
    {18, L"Phone"},
    {19, L"Fax"},
    {20, L"Email"},
    {21, L"Distributor"},
    {22, L"Operation mode"},
    {23, L"Client"},
    {24, L"Standalone"},
    {25, L"Security"},
    {26, L"Open"},
    {27, L"WPA"},
    {28, L"WPA2"},
    {29, L"SSID"},
    {30, L"IP Address"},
    {31, L"Automatic (DHCP)"},
    {32, L"Manual"},
    {33, L"Reset to defaults"},
    {34, L"Show password"},
    {35, L"MAC Address"},
    {36, L"Save"},
    {37, L"Cancel"},
    {38, L"This program must be copied to your SD Card"},
    {39, L"Need User ID and Password"},
    {40, L"Connecting to server.. \r\n"},
    {41, L"Cannot connect to server"},
    {42, L"Invalid Response from server"},
    {43, L"A confirmation email was sent to your address, but you have not confirmed yet. Do you want to try registration again?"},
    {44, L"User registration cannot be completed, please check your internet connection and try again"},
    {45, L"Could not complete user registration"},
    {46, L"Please check your email for confirmation message and try again"},
    {47, L"User registration is required before software update"},
    {49, L"Incorrect serial number or password"},
    {50, L"Your software is up to date. No update is required at this time"},
    {51, L"Response from server is incomplete. Please check your internet settings"},
    {52, L"Downloading client udate... \r\n"},
    {53, L"Error downloading data"},
    {54, L"Memory Error"},
    {55, L"Download cannot be completed (1)"},
    {56, L"Download cannot be completed (2)"},
    {57, L"Download cannot be completed (3)"},
    {58, L"Cannot create file (%d)"},
    {59, L" - %d bytes:"},
    {60, L" OK\r\n\r\n"},
    {61, L"Update failed"},
    {62, L"No update needed"},
    {63, L"Update complete"},
    {64, L"Downloading file: "},
    {66, L"Downloading user manual..."},
    {67, L"File cannot be saved"},
    {68, L"Please fill all the fields"},
    {69, L"An application update is needed. Please click on \"Update\" button first"},
    {70, L"Files"},
    {71, L"Privacy policy"},
    {72, L"Accept"},
    {73, L"Deny"},
    {0, L""},
};
// clang-format on

struct LanguageChoice {
  // The UI language as read at the first lookup.
  LANGID language;
  // Points to one of the static tables, so it stays valid for the whole process.
  const TextEntry* table;
};

const LanguageChoice& Choice() {
  // A function-local static is initialised once, even when threads race for it. Later changes to
  // the user's language do not affect a running process.
  static const LanguageChoice choice = [] {
    LANGID language = GetUserDefaultUILanguage();
    return LanguageChoice{language, TextTableFor(language)};
  }();
  return choice;
}

// The language is fixed during static initialisation, before the application object starts and
// before any window exists.
[[maybe_unused]] const LanguageChoice& g_choiceAtStart = Choice();

}  // namespace

const TextEntry* TextTableFor(LANGID language) {
  // Only the exact value 0x0411, the Windows language id for Japanese, selects the Japanese table;
  // every other value gets the English one.
  return language == 0x0411 ? kJapaneseTable : kEnglishTable;
}

// The scan stops at the id-0 entry, so id 0 itself always yields an empty string; with duplicate
// ids the first entry wins.
const wchar_t* LookupText(const TextEntry* table, int id) {
  for (const TextEntry* e = table; e->id != 0; ++e)
    if (e->id == id) return e->text;
  return L"";
}

// The pointer refers to static table storage and never needs freeing.
const wchar_t* GetText(int id) { return LookupText(Choice().table, id); }

// Reports the language read at first use, not the current setting.
LANGID GetCatalogueLanguage() { return Choice().language; }

// The list must end with a textId of 0. A control id the dialog lacks is skipped without notice.
void ApplyCaptions(const CaptionBinding* list, CWnd* dialog) {
  for (const CaptionBinding* b = list; b->textId != 0; ++b) {
    if (CWnd* control = dialog->GetDlgItem(b->controlId)) control->SetWindowText(GetText(b->textId));
  }
}
