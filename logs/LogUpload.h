#pragma once
// The upload of the card's log folder: every file of the tree goes to the update server and is deleted
// once the server has taken it; the emptied folders are removed afterwards, the log folder included.
// Whatever was not taken stays on the card for the next update run. Nothing is shown to the user.
//
// Threading: runs on the update run's worker thread, inside the run, while the main window's buttons
// are disabled. g_pUploadClient (the run's exchange client, which holds the session cookies of the
// update request) and g_bLogUploadFailed belong to that thread for the upload's length.
#include <string>
#include <string_view>

// Set at the first file the server did not take (a failed request or a reply whose status is not 2xx)
// and at the first file or folder that could not be removed; from then on the remaining files are
// still sent, but nothing more is deleted or removed. The update run clears it before the upload.
extern bool g_bLogUploadFailed;

// The log folder of the program at modulePath (TaskParams::szModulePath): "logs" in the program's drive
// root. When the program's path is unknown (empty), the fixed fallback kFallbackLogRoot.
std::wstring LogFolderRoot(std::wstring_view modulePath);

// The root used when the program's own path is unknown. It is a card path: its backslash becomes the
// platform's separator at the file system, so on POSIX it names the folder "D:/logs_2" below the
// working directory (the card's root). The server hears it as the folder "2" and its subfolders as
// "2/<name>", the folder texts the program has always sent for it.
inline constexpr wchar_t kFallbackLogRoot[] = L"D:\\logs_2";

// Walks logRoot depth-first in the file system's enumeration order and sends, through g_pUploadClient:
// for every folder below the root, before its entries, a folder request to "/script/logsetdir.php"
// ("dir=" and the folder's path below the root, names joined by '/'); for every file a multipart
// request to "/script/logupload.php" (part "file" with the content, then part "name" with the bare
// name). Only real folders and regular files are walked: a symbolic link (or any other special entry)
// is neither followed, nor sent, nor deleted, so nothing outside the log folder is ever read or
// removed. A logRoot that is missing, no folder, or a link makes no request at all.
void UploadLogFolder(const std::wstring& logRoot);
