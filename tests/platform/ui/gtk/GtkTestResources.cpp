/*
 * Builds the two dialog templates and the one icon that the GTK renderer tests show, and answers
 * the program's resource lookups for this binary. Each template is a function-local static, so it
 * is built on the first call and every later call returns the same object. Dialog lookups by id
 * always return nullptr because the tests hand these templates over directly. Icon lookups succeed
 * only for kTestIconId.
 */
#include "tests/platform/ui/gtk/GtkTestResources.h"

#include "platform/ui/IconResource.h"

// The header declares this extern, so tests can compare it with what the static control of
// ControlsTemplate shows.
const wchar_t kJapaneseText[] = L"ソフトウェアを更新しています。電源を切らないでください。";

const DialogTemplate& ControlsTemplate() {
  // The fields start with style, a size of 200 x 160 units, the caption, and the font with its
  // point size, followed by one row per control. Radio A alone carries WS_GROUP and WS_TABSTOP, so
  // A, B and C form one group that takes a single tab stop. The group box, the rich edit, the
  // progress bar and the static have no WS_TABSTOP, so tabbing skips them. The "&" in "&Action"
  // and "&Check" marks their mnemonic letters.
  static const DialogTemplate t{
      0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 200, 160, L"GTK test dialog",
      L"MS Shell Dlg", 8,
      {
          {IDOK, ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 140, 50, 14, L"OK"},
          {IDCANCEL, ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, 70, 140, 50, 14, L"Cancel"},
          {kIdAction, ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, 130, 140, 60, 14, L"&Action"},
          {kIdName, ControlClass::Edit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 10, 80, 14, nullptr},
          {kIdPassword, ControlClass::Edit, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 28, 80, 14, nullptr},
          {kIdLog, ControlClass::Edit, ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 100, 10, 90, 40, nullptr},
          {kIdCheck, ControlClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 46, 80, 10, L"&Check"},
          {kIdGroup, ControlClass::Button, BS_GROUPBOX, 6, 58, 88, 46, L"Choice"},
          {kIdRadioA, ControlClass::Button, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 12, 68, 70, 10, L"Radio A"},
          {kIdRadioB, ControlClass::Button, BS_AUTORADIOBUTTON, 12, 79, 70, 10, L"Radio B"},
          {kIdRadioC, ControlClass::Button, BS_AUTORADIOBUTTON, 12, 90, 70, 10, L"Radio C"},
          {kIdRich, ControlClass::RichEdit, ES_MULTILINE | WS_VSCROLL | WS_BORDER, 100, 56, 90, 48, nullptr},
          {kIdProgress, ControlClass::Progress, WS_BORDER, 10, 108, 180, 5, nullptr},
          {kIdJapanese, ControlClass::Static, SS_LEFT, 10, 117, 180, 18, kJapaneseText},
      }};
  // Each call returns a reference to the one static object, which lives until the program exits.
  return t;
}

const DialogTemplate& MainWindowTemplate() {
  // The only button is IDOK with BS_DEFPUSHBUTTON, so Enter presses Exit, and Exit is also the one
  // way out, since the window has no system menu.
  static const DialogTemplate t{
      0, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 120, 60, L"GTK main window", L"MS Shell Dlg", 8,
      {
          {IDOK, ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 35, 38, 50, 14, L"Exit"},
          {kIdName, ControlClass::Edit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 10, 100, 14, nullptr},
      }};
  return t;
}

namespace {

// A 16 x 16 PNG.
const unsigned char kIconPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0xf3, 0xff, 0x61, 0x00, 0x00, 0x00, 0x23, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x38, 0x21, 0x27, 0xf7, 0x5f, 0x4e, 0xee, 0xc4, 0x7f, 0x72, 0x69, 0x06, 0x4a,
    0x34, 0x83, 0x68, 0x86, 0x51, 0x17, 0x8c, 0xba, 0x60, 0xd4, 0x05, 0x83, 0xc4, 0x05, 0x00, 0x5c, 0xcb, 0x03, 0x1f,
    0xb4, 0x36, 0x1e, 0xa5, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// sizeof on the array gives the number of bytes in the PNG, not the size of a pointer.
const IconResource kIcon{kTestIconId, kIconPng, sizeof kIconPng};

}  // namespace

// This binary's resources: its dialogs are built from the templates above directly.
const DialogTemplate* FindDialogTemplate(UINT) { return nullptr; }

// Any id other than kTestIconId, including 0, finds nothing.
const IconResource* FindIconResource(UINT id) { return id == kTestIconId ? &kIcon : nullptr; }
