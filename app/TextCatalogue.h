#pragma once
// Every text the user sees, by id, in the language chosen once at start: Japanese when the user's UI
// language is exactly 0x0411, English otherwise. The tables end with id 0; an unknown id gives the
// empty text, never null. Texts live as long as the process.
#include "platform/ui/WinTypes.h"

class CWnd;

struct TextEntry {
  int id;
  const wchar_t* text;
};

struct CaptionBinding {
  int controlId;
  int textId;  // 0 ends a caption list
};

const wchar_t* GetText(int id);
// Sets the caption of each listed control that the dialog has, up to the pair with text id 0.
void ApplyCaptions(const CaptionBinding* list, CWnd* dialog);
// The UI language as the system reported it at start.
LANGID GetCatalogueLanguage();

// The table a language selects, and a lookup in a given table: the rule behind GetText, for tests.
const TextEntry* TextTableFor(LANGID language);
const wchar_t* LookupText(const TextEntry* table, int id);

// Ids of the texts the program formats or uses by name.
enum TextId : int {
  kTextTitle = 1,
  kTextNeedCredentials = 39,
  kTextConnecting = 40,
  kTextCannotConnect = 41,
  kTextInvalidResponse = 42,
  kTextFiles = 70,
};
