#pragma once
#include "platform/ui/CWinApp.h"

// The application object: runs the whole program inside InitInstance.
class CTesselApp : public CWinAppEx {
 public:
  CTesselApp();
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CTesselApp theApp;
