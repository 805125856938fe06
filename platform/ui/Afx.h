#pragma once
// Everything dialog code needs from the framework.
#include "platform/ui/CButton.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CFileDialog.h"
#include "platform/ui/CProgressCtrl.h"
#include "platform/ui/CRichEditCtrl.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TextFormat.h"
#include "platform/ui/WinTypes.h"
