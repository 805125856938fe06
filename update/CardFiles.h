#pragma once
// Where the update run may write on the card, and the folders along a path.
#include <span>
#include <string>
#include <string_view>

#include "update/FileEntry.h"

// True when a card path names a place inside the card's root: not empty, no leading backslash or
// slash, no drive letter with a colon in front, and no ".." among its parts (split at either
// separator). A server that names anything else is refused before anything is created.
bool IsPathInsideCard(std::string_view cardPath);

// True when a card path names one of the program's own executables in the card's root (the running
// program, a downloaded replacement, the previous one during a swap). Those are replaced only by the
// client update, whose download must carry the maker's signature; a file list must not write them.
bool IsProgramExecutablePath(std::string_view cardPath);

// Creates every folder along a wide card path, up to the last backslash, looking at no more than its
// first 248 characters. 0 on success (also when the folders exist already), 1 when a folder cannot be
// made.
int CreatePathDirectories(const std::wstring& path);

// Removes the temporary files that an earlier run, killed or failed while it wrote, left beside the
// files of `list` and beside "ver.dat" and "pass.ini" in the card's root, looking at each folder once.
// The next run may not rewrite those files (they may be good by now, and the catalogue and the login
// are written only after a pass that fetched something), so their leftovers are cleared here rather
// than when a file is written. Records whose path is not inside the card are passed over.
void RemoveStaleTemporariesOfList(std::span<const FileEntry> list);
