/*
 * Supplies the test resource lookups: one dialog template holding a control of each kind, found by
 * its id, and no icons. The template is built once, on first use, and returned by reference, so
 * the pointer that FindDialogTemplate returns stays valid for the rest of the run. The control
 * classes are registered by a namespace-scope initializer when the program loads.
 */
#include "tests/platform/ui/TestResources.h"

#include "platform/ui/IconResource.h"
#include "tests/support/ControlClasses.h"

const DialogTemplate& TestDialogTemplate() {
  // Positions are in dialog units, and tab order follows item order; WS_GROUP on RadioA and Other
  // starts two radio groups, so A, B and C share one group and Other stands alone.
  static const DialogTemplate t{
      kTestDialogId, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 200, 150, L"Test", L"MS Shell Dlg", 8,
      {
          {IDOK, ControlClass::Button, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 120, 50, 14, L"OK"},
          {IDCANCEL, ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, 70, 120, 50, 14, L"Cancel"},
          {kIdName, ControlClass::Edit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 10, 10, 80, 14, nullptr},
          {kIdPassword, ControlClass::Edit, ES_PASSWORD | WS_BORDER | WS_TABSTOP, 10, 28, 80, 14, nullptr},
          {kIdLog, ControlClass::Edit, ES_MULTILINE | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 100, 10, 90, 40, nullptr},
          {kIdCheck, ControlClass::Button, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 46, 80, 10, L"Check"},
          {kIdRadioA, ControlClass::Button, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 60, 40, 10, L"A"},
          {kIdRadioB, ControlClass::Button, BS_AUTORADIOBUTTON, 10, 72, 40, 10, L"B"},
          {kIdRadioC, ControlClass::Button, BS_AUTORADIOBUTTON, 10, 84, 40, 10, L"C"},
          {kIdOther, ControlClass::Button, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 60, 60, 40, 10, L"Other"},
          {kIdProgress, ControlClass::Progress, WS_BORDER, 10, 100, 180, 5, nullptr},
          {kIdRich, ControlClass::RichEdit, ES_MULTILINE | WS_VSCROLL, 100, 55, 90, 40, nullptr},
          {kIdAction, ControlClass::Button, BS_PUSHBUTTON | WS_TABSTOP, 130, 120, 60, 14, L"Action"},
          {kIdLabel, ControlClass::Static, SS_LEFT, 100, 100, 90, 8, L"label"},
      }};
  return t;
}

const DialogTemplate* FindDialogTemplate(UINT id) {
  // Any other id, 0 included, yields nullptr.
  return id == kTestDialogId ? &TestDialogTemplate() : nullptr;
}

// This resource set holds no icons, so every lookup answers nullptr whatever the id.
const IconResource* FindIconResource(UINT) { return nullptr; }

namespace {
// Dialogs with progress bars and rich edits need their classes registered, as the program does at
// start.
const bool g_registered = koru::test::RegisterControlClasses();
}  // namespace
