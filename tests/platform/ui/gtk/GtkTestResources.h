#pragma once
// The dialogs and the icon that the GTK renderer's tests show.
#include "platform/ui/DialogTemplate.h"

enum GtkTestIds {
  kIdName = 1001, kIdPassword = 1002, kIdLog = 1003, kIdCheck = 1004,
  kIdRadioA = 1005, kIdRadioB = 1006, kIdRadioC = 1007, kIdGroup = 1008,
  kIdProgress = 1009, kIdRich = 1010, kIdAction = 1011, kIdJapanese = 1012,
  kTestIconId = 128,
};

// One control of each kind, with a static in Japanese: "GTK test dialog", 200 x 160 units.
const DialogTemplate& ControlsTemplate();
// A main window as the program has it: a caption but no system menu (no close box).
const DialogTemplate& MainWindowTemplate();

extern const wchar_t kJapaneseText[];
