/*
 * Keeps a progress bar's range and position on its window object, clamping the position again
 * whenever either of them changes.
 */
#include "platform/ui/CProgressCtrl.h"

#include <algorithm>

namespace {

void Clamp(WindowState& s) {
  // The bounds are ordered first so a reversed range still clamps: with 100..0, position 150
  // becomes 100.
  s.pos = std::clamp(s.pos, std::min(s.rangeMin, s.rangeMax), std::max(s.rangeMin, s.rangeMax));
}

}  // namespace

// Example: SetRange(-1, 10) stores 65535..10, since -1 & 0xFFFF is 65535.
void CProgressCtrl::SetRange(int lower, int upper) { SetRange32(lower & 0xFFFF, upper & 0xFFFF); }

void CProgressCtrl::SetRange32(int lower, int upper) {
  Modify([&](WindowObject& w) {
    w.state.rangeMin = lower;
    w.state.rangeMax = upper;
    Clamp(w.state);
  });
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
  auto r = Read([](const WindowObject& w) { return std::pair{w.state.rangeMin, w.state.rangeMax}; });
  lower = r.first;
  upper = r.second;
}

int CProgressCtrl::SetPos(int pos) {
  int previous = 0;
  Modify([&](WindowObject& w) {
    previous = w.state.pos;
    w.state.pos = pos;
    Clamp(w.state);
  });
  // Returns the position from before the call, not the clamped new one.
  return previous;
}

int CProgressCtrl::GetPos() const {
  return Read([](const WindowObject& w) { return w.state.pos; });
}
