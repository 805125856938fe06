#include "logs/LogUpload.h"

#include <curl/curl.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "net/CHttpClient.h"
#include "net/ServerUrl.h"
#include "platform/os/ModulePath.h"
#include "platform/os/TextConvert.h"

bool g_bLogUploadFailed = false;

namespace {

namespace fs = std::filesystem;

// The server hears the fallback root as this folder (see kFallbackLogRoot).
constexpr wchar_t kFallbackRootFolderText[] = L"2";

void SendFolderRequest(CHttpClient& client, const std::wstring& folderText) {
  client.ResetPost();
  client.AddPostField(L"dir=" + folderText);
  client.SetUrl((ServerBaseUrlUtf8() + "/script/logsetdir.php").c_str());
  // A folder the server did not take is no failure of the upload: the folder's files go out anyway.
  client.Perform();
}

// True when the server took the file: the transfer completed and the reply's status is 2xx. An error
// page means the log did not arrive, so it must stay on the card.
bool SendFile(CHttpClient& client, const fs::path& file) {
  const std::string path = file.string();
  const std::string name = file.filename().string();
  client.ResetPost();
  CHttpClient::AddFormPart("file", CURLFORM_FILE, path.c_str());  // the part's file name is the bare name
  CHttpClient::AddFormPart("name", CURLFORM_COPYCONTENTS, name.c_str());
  client.SetUrl((ServerBaseUrlUtf8() + "/script/logupload.php").c_str());
  if (client.Perform() != CURLE_OK) return false;
  long status = 0;
  curl_easy_getinfo(client.m_hCurl, CURLINFO_RESPONSE_CODE, &status);
  return status >= 200 && status <= 299;
}

// Removes a file or an (empty) folder; any failure, the entry's absence included, sets the flag.
void RemoveEntry(const fs::path& entry) {
  std::error_code ec;
  if (!fs::remove(entry, ec) || ec) g_bLogUploadFailed = true;
}

// One folder of the tree. folderText is the folder's path below the log root ('/' between names); the
// root itself has none and gets no folder request.
void UploadFolder(CHttpClient& client, const fs::path& folder, const std::wstring& folderText) {
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec) return;

  if (!folderText.empty()) SendFolderRequest(client, folderText);

  // The names are read before any of them is handled, so that no directory stream stays open while
  // entries are deleted and subfolders walked; the order is the file system's all the same.
  // An enumeration that breaks off ends the folder's list there, as the end of the folder would.
  std::vector<fs::path> names;
  while (entries != fs::directory_iterator()) {
    names.push_back(entries->path().filename());
    if (entries.increment(ec); ec) break;
  }
  entries = fs::directory_iterator();

  for (const fs::path& name : names) {
    const fs::path entry = folder / name;
    // symlink_status: a link is seen as a link, never as what it points to.
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (ec) continue;
    if (fs::is_directory(status)) {
      const std::wstring nameText = Utf8ToWide(name.string());
      UploadFolder(client, entry, folderText.empty() ? nameText : folderText + L"/" + nameText);
    } else if (fs::is_regular_file(status)) {
      if (!SendFile(client, entry)) g_bLogUploadFailed = true;
      if (!g_bLogUploadFailed) RemoveEntry(entry);
    }
    // Links and special files (a pipe would block the reader forever) are left where they are.
  }

  if (!g_bLogUploadFailed) RemoveEntry(folder);
}

}  // namespace

std::wstring LogFolderRoot(std::wstring_view modulePath) {
  if (modulePath.empty()) return kFallbackLogRoot;
  return DriveRootOf(modulePath) + L"logs";
}

void UploadLogFolder(const std::wstring& logRoot) {
  if (!g_pUploadClient || logRoot.empty()) return;

  std::wstring rootOnDisk = logRoot;
  std::wstring rootText;
  if (logRoot == kFallbackLogRoot) {
    std::replace(rootOnDisk.begin(), rootOnDisk.end(), L'\\', static_cast<wchar_t>(fs::path::preferred_separator));
    rootText = kFallbackRootFolderText;
  }
  const fs::path root(WideToUtf8(rootOnDisk));

  // A log root that is a link is not followed: it may lead anywhere outside the card.
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(root, ec)) || ec) return;
  UploadFolder(*g_pUploadClient, root, rootText);
}
