#pragma once
#include "platform/ui/CWnd.h"

// A progress bar. The 16-bit range takes the low 16 bits of each bound as an unsigned value, as the
// original control does; the position is kept within the range.
class CProgressCtrl : public CWnd {
 public:
  void SetRange(int lower, int upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int pos);
  int GetPos() const;
};
