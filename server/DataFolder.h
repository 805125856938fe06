#pragma once
// The reference server's data folder: who may log in, the tool's software, the current client and the
// manual, plus what the server stores (registrations, uploaded logs). The layout is described in
// server/README.md.
//
// Every read goes to the files, so a folder changed while the server runs is seen by the next request.
// Thread-safe: the server's request threads share one object.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace koru::server {

enum class RegistrationState { Unregistered, Pending, Registered };

// "unregistered", "pending", "registered".
const char* ToString(RegistrationState state);
std::optional<RegistrationState> ParseRegistrationState(std::string_view text);

struct User {
  std::string serial;
  std::string password;
  RegistrationState state = RegistrationState::Unregistered;
};

// One listed file of the tool's software.
struct SoftwareFile {
  std::string path;                // as listed: UTF-8, folders separated by backslashes, at most 247 bytes
  std::string stamp;               // at most 15 bytes; NUL-padded on the wire
  std::uint8_t catalogueCheck = 0;
  std::filesystem::path source;    // where its content lies, always inside the software folder
};

struct ClientRelease {
  int version = 0;
  std::string fileName;  // inside client/; a plain name of letters, digits, '.', '-' and '_'
};

struct Registration {
  std::string serial;
  // The nine fields in the order received, each decoded from hex without its closing zero byte.
  std::vector<std::pair<std::string, std::string>> fields;
  bool langEn = false;  // the body ended with "lang=en"

  // The decoded value of one field; empty when absent.
  std::string Field(const std::string& key) const;
};

// A data folder that cannot be read as described; the server answers 500 with its message.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DataFolder {
 public:
  explicit DataFolder(std::filesystem::path root);

  const std::filesystem::path& Root() const { return m_root; }

  std::optional<User> FindUser(const std::string& serial) const;
  // Rewrites users.json with the user's new state; false when there is no such user.
  bool SetState(const std::string& serial, RegistrationState state);

  std::vector<SoftwareFile> Software() const;
  // Null when the folder names no client (the server then never asks for a client update).
  std::optional<ClientRelease> Client() const;
  // File name of the manual inside manual/; null when there is none.
  std::optional<std::string> ManualFileName() const;

  // Appends the registration to registrations/<serial>.json.
  void StoreRegistration(const Registration& registration);
  // Stores an uploaded log as logs/<serial>/<folder>/<name>; a name already taken gets "~1", "~2", ...
  // appended, so that no upload is lost. folder is "" or a checked relative path with '/' separators.
  // Returns the path written.
  std::filesystem::path StoreLog(const std::string& serial, const std::string& folder,
                                 const std::string& name, std::string_view content);

  std::vector<Registration> Registrations(const std::string& serial) const;

 private:
  std::filesystem::path m_root;
  mutable std::mutex m_mutex;
};

// Writes a file whole through a temporary file and a rename, so that readers never see half of it.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace koru::server
