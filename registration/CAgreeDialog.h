#pragma once
// The privacy-policy agreement dialog: the policy in a rich-edit control, Accept (IDOK) and Deny
// (IDCANCEL). It sends and stores nothing; a caller goes on to the registration form only on IDOK.
//
// Threading: DoModal runs on the caller's thread (the main window's for a change of user
// information, the update worker's during an update run). The stream position below is one
// program-wide value, so only one agreement dialog may be initialising at a time; the main window
// guarantees that by disabling "Change user info" while an update runs. The rich-edit class must be
// registered (AfxInitRichEdit2) before DoModal, or DoModal returns -1.
#include "platform/ui/Afx.h"

class CAgreeDialog : public CDialog {
 public:
  CAgreeDialog();

 protected:
  BOOL OnInitDialog() override;
};

// The index of the next piece that StreamPolicyPieces hands out; set to 0 each time a CAgreeDialog
// initialises.
extern int g_nPolicyStreamPos;

// The rich-edit stream-in callback over a piece list (the cookie: a null-terminated array of
// zero-terminated strings). Places as many whole pieces as fit into the buffer, starting at
// g_nPolicyStreamPos, and leaves the position on the first piece that did not fit, so that the next
// call resumes with it. Empty pieces are handed out as nothing without ending the call. Once the end
// marker is reached a call places 0 bytes, which ends the stream. Always returns 0.
DWORD StreamPolicyPieces(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb, LONG* pcb);

// The document for a UI language: Japanese for exactly 0x0411, English for every other value.
const char* const* PolicyPiecesFor(LANGID language);
