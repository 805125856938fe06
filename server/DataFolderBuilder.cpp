/*
 * Writes a data folder for DataFolder to read. The builder keeps its own lists of users and
 * software files in memory, and after every change it rewrites users.json or software.json whole
 * through WriteFileAtomically. Content files go under software/, client/ and manual/. Each setter
 * returns the builder, so calls can be chained.
 */
#include "server/DataFolderBuilder.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "server/SafeNames.h"

namespace koru::server {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// This dump uses the library's default strict handler, so invalid UTF-8 in a serial, path or stamp
// throws instead of being replaced.
void WriteJson(const fs::path& path, const json& value) {
  WriteFileAtomically(path, value.dump(2) + "\n");
}

// This is the same default that DataFolder::Software derives when storedAs is absent.
std::string StoredPathOf(const std::string& listedPath) {
  std::string stored = listedPath;
  std::replace(stored.begin(), stored.end(), '\\', '/');
  return stored;
}

}  // namespace

// Both index files are written at once, so a server started right after construction finds valid,
// empty lists.
DataFolderBuilder::DataFolderBuilder(fs::path root) : m_root(std::move(root)) {
  fs::create_directories(m_root / "software");
  WriteUsers();
  WriteSoftware();
}

DataFolderBuilder& DataFolderBuilder::AddUser(const std::string& serial, const std::string& password,
                                              RegistrationState state) {
  auto it = std::find_if(m_users.begin(), m_users.end(),
                         [&](const User& user) { return user.serial == serial; });
  if (it == m_users.end()) {
    m_users.push_back({serial, password, state});
  } else {
    it->password = password;
    it->state = state;
  }
  // Every call rewrites users.json from m_users, dropping any state a running server has written
  // there.
  WriteUsers();
  return *this;
}

DataFolderBuilder& DataFolderBuilder::SetUserState(const std::string& serial, RegistrationState state) {
  // An unknown serial changes nothing, but users.json is still rewritten.
  for (auto& user : m_users)
    if (user.serial == serial) user.state = state;
  WriteUsers();
  return *this;
}

DataFolderBuilder& DataFolderBuilder::AddFile(const std::string& path, const std::string& content,
                                              const std::string& stamp, int catalogueCheck) {
  return AddFileStoredAs(path, StoredPathOf(path), content, stamp, catalogueCheck);
}

DataFolderBuilder& DataFolderBuilder::AddFileStoredAs(const std::string& path,
                                                      const std::string& storedAs,
                                                      const std::string& content,
                                                      const std::string& stamp,
                                                      int catalogueCheck) {
  // The check comes before any file is written, so a refused storedAs leaves the folder unchanged.
  if (!IsSafeRelativePath(storedAs))
    throw std::invalid_argument("no safe place below software/: " + storedAs);
  const fs::path target = m_root / "software" / fs::path(storedAs);
  fs::create_directories(target.parent_path());
  WriteFileAtomically(target, content);

  File file{path, storedAs, stamp, catalogueCheck};
  auto it = std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.path == path; });
  // Replacing in place keeps a re-added path at its old position in the list.
  if (it == m_files.end())
    m_files.push_back(std::move(file));
  else
    *it = std::move(file);
  WriteSoftware();
  return *this;
}

DataFolderBuilder& DataFolderBuilder::RemoveFile(const std::string& path) {
  // Only the listing is removed; the content file stays under software/.
  std::erase_if(m_files, [&](const File& f) { return f.path == path; });
  WriteSoftware();
  return *this;
}

DataFolderBuilder& DataFolderBuilder::SetClient(int version, const std::string& executable,
                                                const std::string& fileName) {
  fs::create_directories(m_root / "client");
  // fileName is not checked here, and DataFolder::Client refuses names that are not plain.
  WriteFileAtomically(m_root / "client" / fileName, executable);
  WriteJson(m_root / "client.json", {{"version", version}, {"file", fileName}});
  return *this;
}

DataFolderBuilder& DataFolderBuilder::SetManual(const std::string& pdf, const std::string& fileName) {
  fs::create_directories(m_root / "manual");
  WriteFileAtomically(m_root / "manual" / fileName, pdf);
  WriteJson(m_root / "manual.json", {{"file", fileName}});
  return *this;
}

void DataFolderBuilder::WriteUsers() const {
  json users = json::array();
  for (const auto& user : m_users)
    users.push_back({{"serial", user.serial}, {"password", user.password}, {"state", ToString(user.state)}});
  WriteJson(m_root / "users.json", {{"users", users}});
}

void DataFolderBuilder::WriteSoftware() const {
  json files = json::array();
  for (const auto& file : m_files) {
    json entry = {{"path", file.path}, {"stamp", file.stamp}, {"catalogueCheck", file.catalogueCheck}};
    // storedAs is written only when it differs from the derived default, so ordinary entries stay
    // short.
    if (file.storedAs != StoredPathOf(file.path)) entry["storedAs"] = file.storedAs;
    files.push_back(std::move(entry));
  }
  WriteJson(m_root / "software.json", {{"files", files}});
}

}  // namespace koru::server
