/*
 * Turns a backslash-separated UTF-8 card path into a file-system path.
 */
#include "update/CardPath.h"

#include <string>

std::filesystem::path CardPathToFs(std::string_view cardPath) {
  std::u8string text;
  text.reserve(cardPath.size());
  for (char c : cardPath) text.push_back(static_cast<char8_t>(c == '\\' ? '/' : c));
  return std::filesystem::path(text);
}
