/*
 * Decides which server-named card paths the update run may write, makes the folders along a path,
 * and clears leftover temporary files folder by folder. The path checks look only at the text of
 * the path and never touch the disk. Folder creation and the clean-up both turn card paths into
 * file-system paths through CardPathToFs.
 */
#include "update/CardFiles.h"

#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "app/SavedCredentials.h"
#include "platform/os/ExecutableNames.h"
#include "platform/os/FileSystem.h"
#include "platform/os/TextConvert.h"
#include "update/CardPath.h"
#include "update/CatalogueFile.h"

bool IsPathInsideCard(std::string_view cardPath) {
  if (cardPath.empty() || cardPath[0] == '\\' || cardPath[0] == '/') return false;
  // A letter followed by a colon is refused even with no separator after it, so "C:x" counts as
  // outside the card.
  if (cardPath.size() >= 2 && cardPath[1] == ':' &&
      ((cardPath[0] >= 'A' && cardPath[0] <= 'Z') || (cardPath[0] >= 'a' && cardPath[0] <= 'z')))
    return false;
  size_t start = 0;
  for (;;) {
    size_t end = cardPath.find_first_of("\\/", start);
    // The last part runs to the end of the text; "a\..\b" splits into "a", "..", "b" and is
    // refused at the second part, while an empty part such as the one in "a\\b" passes.
    std::string_view part = cardPath.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

bool IsProgramExecutablePath(std::string_view cardPath) {
  for (std::string_view name : {kOwnExecutableName, kNewExecutableName, kOldExecutableName})
    if (cardPath == name) return true;
  return false;
}

int CreatePathDirectories(const std::wstring& path) {
  // Only backslashes end a folder here, so a forward slash inside the wide path never makes a
  // folder of its own; the scan also stops at an embedded NUL.
  for (size_t i = 0; i < path.size() && i < 248 && path[i] != L'\0'; ++i) {
    if (path[i] != L'\\') continue;
    const std::filesystem::path folder = CardPathToFs(WideToUtf8(path.substr(0, i)));
    // A leading backslash gives an empty prefix, which is passed over rather than treated as a
    // failure.
    if (folder.empty()) continue;
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    // Asked without throwing: a folder the system cannot look at (a name too long for it, no
    // permission) is a folder that cannot be made, not a reason to end the program.
    std::error_code statusError;
    // A creation error matters only if no folder stands there afterwards; when the status check
    // itself fails, is_directory gives false and the path counts as failed.
    if (ec && !std::filesystem::is_directory(folder, statusError)) return 1;
  }
  return 0;
}

void RemoveStaleTemporariesOfList(std::span<const FileEntry> list) {
  std::map<std::filesystem::path, std::set<std::string>> namesByFolder;
  // The root folder is always searched for the catalogue's and the credentials' leftovers, even
  // when the list is empty.
  namesByFolder[""] = {kCatalogueName, kSavedCredentialsFileName};
  for (const FileEntry& record : list) {
    const std::string_view path = EntryPath(record);
    if (!IsPathInsideCard(path)) continue;
    const std::filesystem::path file = CardPathToFs(path);
    // A path ending in a separator names a folder and has no file whose leftovers could be
    // cleared.
    if (file.filename().empty()) continue;
    // The map gathers every record of the same folder under one key and the set drops repeated
    // names, so each folder is scanned once.
    namesByFolder[file.parent_path()].insert(file.filename().string());
  }
  for (const auto& [folder, names] : namesByFolder) RemoveStaleTemporaryFilesIn(folder, names);
}
