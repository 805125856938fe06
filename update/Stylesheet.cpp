#include "update/Stylesheet.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os/FileSystem.h"
#include "update/CardPath.h"

namespace {

constexpr char kStylesheetName[] = "table.css";

// Puts the master's bytes in place of `target` whole or not at all, so that a run killed while it
// copies never leaves a cut-off stylesheet; what such a run left beside `target` goes first. A
// master that cannot be read changes nothing.
void CopyStylesheet(const std::filesystem::path& master, const std::filesystem::path& target) {
  std::ifstream in(master, std::ios::binary);
  if (!in) return;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return;
  RemoveStaleTemporaryFiles(target);
  WriteFileAtomically(target, bytes);
}

}  // namespace

void ReplaceStylesheets(const std::filesystem::path& sourceFolder, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return;
  // The entries are listed before any is handled: a copy adds and renames entries in the folder,
  // which a listing still open might show again.
  std::vector<fs::path> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) entries.push_back(it->path());
  const fs::path master = sourceFolder / kStylesheetName;
  const bool isSource = folder == sourceFolder;
  for (const fs::path& entry : entries) {
    // symlink_status: a link is reported as a link, whatever it points at.
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (ec) {
      ec.clear();
      continue;
    }
    if (fs::is_directory(status)) {
      ReplaceStylesheets(sourceFolder, entry);
    } else if (fs::is_regular_file(status) && !isSource && entry.filename() == kStylesheetName) {
      CopyStylesheet(master, entry);
    }
  }
}

void PropagateStylesheet() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path root = fs::current_path(ec);
  if (ec) return;
  const fs::path source = root / CardPathToFs("Reports");
  ReplaceStylesheets(source, source);

  for (const char* folder : {"AppData", "AppData\\KDX", "AppData\\KDX\\Reports"})
    fs::create_directory(root / CardPathToFs(folder), ec);
  CopyStylesheet(source / kStylesheetName, root / CardPathToFs("AppData\\KDX\\Reports\\table.css"));
}
