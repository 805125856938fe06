#pragma once
// The registration form: the user's contact data, posted to "/script/register.php" on OK.
//
// The caller sets m_pClient (a client already set up with the proxy; during an update run the run's
// own client, so the post carries the run's cookies) and m_pResult, and keeps both alive until
// DoModal returns. On OK with every required field filled, the form posts when both are set, writes
// the outcome into *m_pResult and closes with IDOK whatever the outcome:
//    0  the server answered exactly " Done"
//   -1  the transfer failed
//   -2  a reply of another length than 5 bytes
//   -3  a 5-byte reply other than " Done"
// Cancel, Escape and the close box send nothing, leave *m_pResult untouched and return IDCANCEL.
//
// Threading: DoModal runs on the caller's thread and the post is made there, synchronously; nobody
// else may use the client meanwhile. The form keeps nothing after it closes.
#include <string>

#include "platform/ui/Afx.h"

class CHttpClient;

class CRegDialog : public CDialog {
 public:
  CRegDialog();

  std::wstring m_strName;
  std::wstring m_strCompany;
  std::wstring m_strAddress1;
  std::wstring m_strAddress2;
  std::wstring m_strPhone;
  std::wstring m_strFax;
  std::wstring m_strEmail;
  CHttpClient* m_pClient = nullptr;  // not owned
  int* m_pResult = nullptr;          // not owned
  std::wstring m_strZip;             // the only field that may stay empty
  std::wstring m_strDistributor;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  DECLARE_MESSAGE_MAP()

 private:
  void PostRegistration();
};
