#pragma once
// The user manual download behind "Download user manual": the server names the manual's PDF, the
// worker fetches it, asks the user where to save it, writes it there and has the desktop open it. The
// worker itself is TaskParams::DownloadManual (app/TaskParams.h).
//
// Threading: everything here runs on the manual's worker thread, one at a time (the main window keeps
// its buttons disabled until WM_TASK_DONE). The worker shows its message boxes and the Save As dialog
// on that thread and reaches the window only through the progress board and posted messages.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/WinTypes.h"

// Thread procedure: runs TaskParams::DownloadManual, posts WM_TASK_DONE to the main window, frees the
// TaskParams block it was given and returns the worker's result (always 0).
UINT ManualThreadProc(LPVOID param);

// The PDF's URL in a manual reply: the reply after "PDF AT: ", to its end. Empty when the reply does not
// begin with "PDF AT: http://" (case counts), so an https URL fails too, and when it holds a NUL byte:
// the URL would end there on its way to the download client, while the offered name is cut from the
// reply's end, so the name would not come from the document that is fetched.
std::optional<std::string> ManualReplyUrl(std::string_view reply);

// The longest file name offered in the Save As dialog; a longer name is cut to its first characters.
inline constexpr std::size_t kMaxOfferedNameLength = 99;

// The file name offered for a manual reply ("PDF AT: http://..."): the bytes from the last '/' found
// searching backwards from the fourth-last byte, up to the end of the reply. A '/' among the last three
// bytes does not count, so "http://host/dir/" offers "dir/" and "http://host/a/b" offers "a/b"; a line
// end behind the URL stays part of the name. The bytes are read as UTF-8.
std::wstring OfferedManualName(std::string_view reply);
