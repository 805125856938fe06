#pragma once
// Where the update run may write on the card, and the folders along a path.
#include <string>
#include <string_view>

// True when a card path names a place inside the card's root: not empty, no leading backslash or
// slash, no drive letter with a colon in front, and no ".." among its parts (split at either
// separator). A server that names anything else is refused before anything is created.
bool IsPathInsideCard(std::string_view cardPath);

// Creates every folder along a wide card path, up to the last backslash, looking at no more than its
// first 248 characters. 0 on success (also when the folders exist already), 1 when a folder cannot be
// made.
int CreatePathDirectories(const std::wstring& path);
