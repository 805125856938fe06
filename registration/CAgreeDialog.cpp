/*
 * Shows the privacy policy for the user's UI language by streaming its piece list as RTF into the
 * rich edit. It then sets the dialog's captions from the text catalogue.
 */
#include "registration/CAgreeDialog.h"

#include <cstring>

#include "app/TextCatalogue.h"
#include "platform/os/UiLanguage.h"
#include "registration/PolicyDocuments.h"
#include "res/Resource.h"

namespace {

constexpr int kTextPolicyTitle = 71;
constexpr int kTextAccept = 72;
constexpr int kTextDeny = 73;

}  // namespace

int g_nPolicyStreamPos = 0;

CAgreeDialog::CAgreeDialog() : CDialog(IDD_AGREEMENT) {}

BOOL CAgreeDialog::OnInitDialog() {
  // No data exchange of its own, so the framework's initialisation is not needed.
  g_nPolicyStreamPos = 0;
  const char* const* pieces = PolicyPiecesFor(GetUserDefaultUILanguage());
  CRichEditCtrl policy;  // attached only while the document streams in
  policy.SubclassDlgItem(IDC_POLICY_TEXT, this);
  SetWindowText(GetText(kTextPolicyTitle));
  // A null device with width 0 wraps lines at the control's width.
  policy.SetTargetDevice(nullptr, 0);
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<DWORD_PTR>(pieces);
  es.pfnCallback = &StreamPolicyPieces;
  // Calls StreamPolicyPieces until a call places 0 bytes.
  policy.StreamIn(SF_RTF, es);
  SetDlgItemText(IDOK, GetText(kTextAccept));
  SetDlgItemText(IDCANCEL, GetText(kTextDeny));
  return TRUE;
}

DWORD StreamPolicyPieces(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb) {
  const auto* pieces = reinterpret_cast<const char* const*>(dwCookie);
  LONG written = 0;
  while (pieces[g_nPolicyStreamPos]) {
    const char* piece = pieces[g_nPolicyStreamPos];
    const LONG length = static_cast<LONG>(std::strlen(piece));
    // With cb 500 and two pieces of 300 bytes, the first is copied, the second stops the loop and
    // *pcb is 300; the next call starts with the second piece.
    if (length > cb) break;
    std::memcpy(pbBuff, piece, static_cast<size_t>(length));
    pbBuff += length;
    cb -= length;
    written += length;
    ++g_nPolicyStreamPos;
  }
  *pcb = written;
  return 0;
}

const char* const* PolicyPiecesFor(LANGID language) {
  return language == kLanguageJapanese ? kPrivacyPolicyJapanese : kPrivacyPolicyEnglish;
}
