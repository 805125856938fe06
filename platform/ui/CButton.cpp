/*
 * Reads and sets a button's check state on its window object.
 */
#include "platform/ui/CButton.h"

int CButton::GetCheck() const {
  return Read([](const WindowObject& w) { return w.state.check; });
}

void CButton::SetCheck(int check) {
  Modify([&](WindowObject& w) { w.state.check = check; });
}
