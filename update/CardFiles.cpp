#include "update/CardFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/os/TextConvert.h"
#include "update/CardPath.h"

bool IsPathInsideCard(std::string_view cardPath) {
  if (cardPath.empty() || cardPath[0] == '\\' || cardPath[0] == '/') return false;
  if (cardPath.size() >= 2 && cardPath[1] == ':' &&
      ((cardPath[0] >= 'A' && cardPath[0] <= 'Z') || (cardPath[0] >= 'a' && cardPath[0] <= 'z')))
    return false;
  size_t start = 0;
  for (;;) {
    size_t end = cardPath.find_first_of("\\/", start);
    std::string_view part = cardPath.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

int CreatePathDirectories(const std::wstring& path) {
  for (size_t i = 0; i < path.size() && i < 248 && path[i] != L'\0'; ++i) {
    if (path[i] != L'\\') continue;
    const std::filesystem::path folder = CardPathToFs(WideToUtf8(path.substr(0, i)));
    if (folder.empty()) continue;
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    if (ec && !std::filesystem::is_directory(folder)) return 1;
  }
  return 0;
}
