#pragma once
// Builds a reference server data folder from code, for tests and tools. Every call writes the folder at
// once, so there is nothing to flush; the server reads it on each request, so changes made while a
// server runs count from its next request.
//
// The builder keeps its own list of users and writes users.json whole: once a server runs on the
// folder, change a user's state with ReferenceServer::SetRegistrationState instead, or the builder may
// overwrite a state the server has set (a registration makes a user pending).
#include <filesystem>
#include <string>
#include <vector>

#include "server/DataFolder.h"

namespace koru::server {

class DataFolderBuilder {
 public:
  // Creates root (and its parents) with an empty user list and an empty software list.
  explicit DataFolderBuilder(std::filesystem::path root);

  const std::filesystem::path& Root() const { return m_root; }

  // Adds the user, or replaces the password and state of an existing serial number.
  DataFolderBuilder& AddUser(const std::string& serial, const std::string& password,
                             RegistrationState state = RegistrationState::Registered);
  DataFolderBuilder& SetUserState(const std::string& serial, RegistrationState state);

  // Lists a file at the end of the software list (or replaces the listed file with this path, keeping
  // its position). path uses backslashes ("Reports\\table.css"); the content is stored under
  // software/ at the same path with '/' folders.
  DataFolderBuilder& AddFile(const std::string& path, const std::string& content,
                             const std::string& stamp = "1", int catalogueCheck = 0);
  // As AddFile, but the content is stored as software/<storedAs>. For listed paths that name no safe
  // place in the data folder, such as "..\\evil.txt" or "C:\\x", which a client must refuse.
  DataFolderBuilder& AddFileStoredAs(const std::string& path, const std::string& storedAs,
                                     const std::string& content, const std::string& stamp = "1",
                                     int catalogueCheck = 0);
  DataFolderBuilder& RemoveFile(const std::string& path);

  // The client release offered to older clients: version number and executable bytes, served as-is.
  DataFolderBuilder& SetClient(int version, const std::string& executable,
                               const std::string& fileName = "koru-7.exe");
  DataFolderBuilder& SetManual(const std::string& pdf, const std::string& fileName = "manual_en.pdf");

 private:
  struct File {
    std::string path;
    std::string storedAs;  // relative to software/, '/' separators
    std::string stamp;
    int catalogueCheck = 0;
  };

  void WriteUsers() const;
  void WriteSoftware() const;

  std::filesystem::path m_root;
  std::vector<User> m_users;
  std::vector<File> m_files;
};

}  // namespace koru::server
