/*
 * Walks message-map chains from the most derived class to dispatch messages; this base map is
 * empty, and its null base pointer stops the search.
 */
#include "platform/ui/CCmdTarget.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

bool CCmdTarget::DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->handler; ++e) {
      if (e->message != message) continue;
      // For command entries the low word of wParam, sign-extended, is the control id and the high
      // word the notification code; both must match.
      if (message == WM_COMMAND &&
          (e->id != static_cast<int>(static_cast<short>(LOWORD(wParam))) || e->code != HIWORD(wParam)))
        continue;
      // The first matching entry wins, so a derived class's entry hides its base's entry for the
      // same message.
      LRESULT r = e->handler(this, wParam, lParam);
      if (result) *result = r;
      return true;
    }
  }
  return false;
}
