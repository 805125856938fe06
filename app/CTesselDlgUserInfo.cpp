// "Change user info": registers the tool with the update server, or sends new contact data, without
// running an update. Runs on the main thread, synchronously; only the dialogs and message boxes run
// loops of their own. The window disables the button while an update run is active, so this never
// overlaps the worker, which shows the same two dialogs.
#include <cstdint>
#include <string>
#include <vector>

#include "app/CTesselDlg.h"
#include "app/TextCatalogue.h"
#include "net/CHttpClient.h"
#include "net/ProxyDiscovery.h"
#include "registration/CAgreeDialog.h"
#include "registration/CRegDialog.h"
#include "update/UpdateExchange.h"
#include "update/UpdateReply.h"

namespace {

constexpr int kTextRegistrationPending = 43;
constexpr int kTextRegistrationFailed = 44;
constexpr int kTextPolicyDenied = 45;
constexpr int kTextCheckYourEmail = 46;
constexpr int kTextRegistrationRequired = 47;
constexpr int kTextWrongCredentials = 49;
constexpr int kTextUpdateClientFirst = 69;

// Shows the registration form on client and tells the user how it went.
void RegisterWithForm(CHttpClient& client) {
  int result = 0;
  CRegDialog form;
  form.m_pClient = &client;
  form.m_pResult = &result;
  if (form.DoModal() != IDOK)
    AfxMessageBox(GetText(kTextRegistrationRequired), MB_ICONERROR);
  else if (result != 0)
    AfxMessageBox(GetText(kTextRegistrationFailed), MB_ICONWARNING);
  else
    AfxMessageBox(GetText(kTextCheckYourEmail), MB_ICONINFORMATION);
}

}  // namespace

void CTesselDlg::OnChangeUserInfo() {
  CHttpClient client;
  UpdateData(TRUE);
  if (m_strSerial.empty() || m_strPassword.empty()) {
    AfxMessageBox(GetText(kTextNeedCredentials), MB_OK);
    return;
  }
  UpdateData(TRUE);
  {
    CAgreeDialog agree;
    if (agree.DoModal() != IDOK) {
      AfxMessageBox(GetText(kTextPolicyDenied), MB_ICONWARNING);
      return;
    }
  }
  m_strLog = GetText(kTextConnecting);
  ForgetShownLog();
  UpdateData(FALSE);

  std::wstring proxy;
  if (DiscoverProxy(proxy)) client.SetProxy(proxy);
  if (SendUpdateRequest(client, BuildUpdateRequest(m_strSerial, m_strPassword, m_bNotify != 0, false)) != 0) {
    AfxMessageBox(GetText(kTextCannotConnect), MB_OK);
    return;
  }
  // Checked before the reply is classified, and shown without an icon, unlike an unknown reply.
  if (client.m_nSize < 2) {
    AfxMessageBox(GetText(kTextInvalidResponse), MB_OK);
    return;
  }
  // The form reuses the client, which drops this reply when it posts.
  const ReplyBytes received = ReplyOf(client);
  const std::vector<std::uint8_t> reply(received.begin(), received.end());

  switch (ClassifyUpdateReply(reply)) {
    case UpdateReplyKind::ClientUpdate:
      // The new program is fetched only by an update run; the user is sent there first.
      AfxMessageBox(GetText(ClientUpdateUrl(reply) ? kTextUpdateClientFirst : kTextInvalidResponse), MB_OK);
      break;
    case UpdateReplyKind::InvalidLogin:
      AfxMessageBox(GetText(kTextWrongCredentials), MB_OK);
      break;
    case UpdateReplyKind::RegistrationPending:
      if (AfxMessageBox(GetText(kTextRegistrationPending), MB_YESNO | MB_ICONQUESTION) != IDYES) break;
      RegisterWithForm(client);
      break;
    case UpdateReplyKind::FileList:
    case UpdateReplyKind::Unregistered:
      RegisterWithForm(client);
      break;
    case UpdateReplyKind::Invalid:
      AfxMessageBox(GetText(kTextInvalidResponse), MB_ICONWARNING);
      break;
  }
}
