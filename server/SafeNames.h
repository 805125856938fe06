#pragma once
// Checks for names and relative paths that come from requests or from the data folder's index files,
// before any of them becomes part of a path in the data folder. They hold on Windows as well: no
// separators of either kind, no drive colon, no ".." and no trailing dot or blank (which Windows
// strips, so that ".. " would name the parent).
#include <string_view>

namespace koru::server {

// One folder or file name: 1 to 255 bytes, none of '/', '\\', ':', NUL or other control characters,
// not "." or "..", not ending in '.' or ' '.
bool IsSafeName(std::string_view name);

// Names joined by single '/', no '/' at either end, at most 1023 bytes; the empty text is not safe.
bool IsSafeRelativePath(std::string_view path);

}  // namespace koru::server
