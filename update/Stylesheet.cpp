#include "update/Stylesheet.h"

#include <system_error>

#include "update/CardPath.h"

namespace {

constexpr char kStylesheetName[] = "table.css";

}  // namespace

void ReplaceStylesheets(const std::filesystem::path& sourceFolder, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  if (ec) return;
  const fs::path master = sourceFolder / kStylesheetName;
  const bool isSource = folder == sourceFolder;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // symlink_status: a link is reported as a link, whatever it points at.
    const fs::file_status status = it->symlink_status(ec);
    if (ec) {
      ec.clear();
      continue;
    }
    if (fs::is_directory(status)) {
      ReplaceStylesheets(sourceFolder, it->path());
    } else if (fs::is_regular_file(status) && !isSource && it->path().filename() == kStylesheetName) {
      fs::copy_file(master, it->path(), fs::copy_options::overwrite_existing, ec);
      ec.clear();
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
  fs::copy_file(source / kStylesheetName, root / CardPathToFs("AppData\\KDX\\Reports\\table.css"),
                fs::copy_options::overwrite_existing, ec);
}
