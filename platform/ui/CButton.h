/*
 * A window wrapper exposing the check state of button controls.
 */
#pragma once
#include "platform/ui/CWnd.h"

class CButton : public CWnd {
 public:
  int GetCheck() const;
  void SetCheck(int check);
};
