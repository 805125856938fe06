#include "registration/CRegDialog.h"

#include <cstring>
#include <string>
#include <utility>

#include "app/TextCatalogue.h"
#include "net/CHttpClient.h"
#include "net/ServerUrl.h"
#include "platform/os/TextConvert.h"
#include "platform/os/UiLanguage.h"
#include "res/Resource.h"

namespace {

constexpr int kTextRegistrationTitle = 11;
constexpr int kTextFillAllFields = 68;

const CaptionBinding kRegCaptions[] = {
    {IDOK, 12},
    {IDCANCEL, 13},
    {IDC_REG_NAME_LABEL, 14},
    {IDC_REG_COMPANY_LABEL, 15},
    {IDC_REG_ADDRESS_LABEL, 17},
    {IDC_REG_PHONE_LABEL, 18},
    {IDC_REG_FAX_LABEL, 19},
    {IDC_REG_EMAIL_LABEL, 20},
    {IDC_REG_DISTRIBUTOR_LABEL, 21},
    {IDC_STATIC, 16},  // the postal-code label, the template's only control without an id
    {0, 0},
};

constexpr char kDoneReply[] = " Done";
constexpr int kDoneLength = 5;

}  // namespace

BEGIN_MESSAGE_MAP(CRegDialog, CDialog)
  ON_BN_CLICKED(IDOK, &CRegDialog::OnOK)
END_MESSAGE_MAP()

CRegDialog::CRegDialog() : CDialog(IDD_REGISTRATION) {}

void CRegDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_REG_NAME, m_strName);
  DDV_MaxChars(pDX, m_strName, 32);
  DDX_Text(pDX, IDC_REG_COMPANY, m_strCompany);
  DDV_MaxChars(pDX, m_strCompany, 32);
  DDX_Text(pDX, IDC_REG_ADDRESS1, m_strAddress1);
  DDV_MaxChars(pDX, m_strAddress1, 32);
  DDX_Text(pDX, IDC_REG_ADDRESS2, m_strAddress2);
  DDV_MaxChars(pDX, m_strAddress2, 32);
  DDX_Text(pDX, IDC_REG_PHONE, m_strPhone);
  DDV_MaxChars(pDX, m_strPhone, 20);
  DDX_Text(pDX, IDC_REG_FAX, m_strFax);
  DDV_MaxChars(pDX, m_strFax, 20);
  DDX_Text(pDX, IDC_REG_EMAIL, m_strEmail);
  DDV_MaxChars(pDX, m_strEmail, 255);
  DDX_Text(pDX, IDC_REG_ZIP, m_strZip);
  DDV_MaxChars(pDX, m_strZip, 7);
  DDX_Text(pDX, IDC_REG_DISTRIBUTOR, m_strDistributor);
  DDV_MaxChars(pDX, m_strDistributor, 32);
}

BOOL CRegDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(GetText(kTextRegistrationTitle));
  ApplyCaptions(kRegCaptions, this);
  return TRUE;
}

void CRegDialog::OnOK() {
  // The controls refuse input past their limits, so this fails only if something else put a longer
  // text there; its own message has then been shown.
  if (!UpdateData(TRUE)) return;
  for (const std::wstring* field : {&m_strName, &m_strCompany, &m_strAddress1, &m_strAddress2, &m_strPhone,
                                    &m_strFax, &m_strEmail, &m_strDistributor}) {
    if (field->empty()) {
      AfxMessageBox(GetText(kTextFillAllFields), MB_OK);
      return;
    }
  }
  if (m_pClient && m_pResult) PostRegistration();
  CDialog::OnOK();
}

void CRegDialog::PostRegistration() {
  CHttpClient& client = *m_pClient;
  client.SetUrl(ServerUrl(L"/script/register.php"));
  UpdateData(TRUE);
  // The client may still hold the fields of the update request it sent before.
  client.ResetPost();
  const std::pair<const wchar_t*, const std::wstring*> fields[] = {
      {L"name", &m_strName},         {L"company", &m_strCompany}, {L"distributor", &m_strDistributor},
      {L"zip", &m_strZip},           {L"address1", &m_strAddress1}, {L"address2", &m_strAddress2},
      {L"phone", &m_strPhone},       {L"fax", &m_strFax},         {L"email", &m_strEmail},
  };
  for (const auto& [key, value] : fields) {
    // The value goes out with its terminating zero byte: "abc" as 61626300, an empty one as 00. The
    // string grows to what the text needs, so no limit of a fixed buffer can cut it short.
    const std::string utf8 = WideToUtf8(*value);
    client.AddHexField(key, reinterpret_cast<const unsigned char*>(utf8.c_str()), static_cast<int>(utf8.size()) + 1);
  }
  if (GetCatalogueLanguage() != kLanguageJapanese) client.AddPostField(L"lang=en");

  int result = 0;
  if (client.Perform() != 0) {
    result = -1;
  } else if (client.m_nSize != kDoneLength) {
    result = -2;
  } else if (std::memcmp(client.m_pData, kDoneReply, kDoneLength) != 0) {
    result = -3;
  }
  *m_pResult = result;
}
