#include "platform/os/ModulePath.h"

#include <unistd.h>

#include "platform/os/TextConvert.h"

std::string GetModuleFilePath() {
  // The link's length is not known in advance; grow until the answer fits with room to spare, since
  // readlink cuts silently.
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return buffer;
    }
    if (buffer.size() >= (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::wstring GetModuleFilePathW() { return Utf8ToWide(GetModuleFilePath()); }

std::wstring DriveRootOf(std::wstring_view modulePath) {
  size_t slash = modulePath.rfind(L'/');
  if (slash == std::wstring_view::npos) return {};
  return std::wstring(modulePath.substr(0, slash + 1));
}

std::wstring GetProgramDriveRoot() { return DriveRootOf(GetModuleFilePathW()); }
