/*
 * Maps the server's data folder onto its JSON files and subfolders. Each public DataFolder method
 * takes m_mutex and then reads the file it needs from disk again, so no parsed state is kept
 * between calls. JSON parse errors and shape errors become DataError, with the file name in front
 * of the message. Writes of users.json and registration files replace the whole file through
 * WriteFileAtomically. Registrations keep each field value both as text and as hex, and only the
 * hex is read back.
 */
#include "server/DataFolder.h"

#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "server/SafeNames.h"

namespace koru::server {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Software throws when software.json lists more entries than this.
constexpr std::size_t kMaxListedFiles = 65535;

// The two try blocks keep read failures and parse failures apart. A read failure reports only the
// file name, while a parse failure adds the parser's message.
json ReadJson(const fs::path& path) {
  std::string text;
  try {
    text = ReadWholeFile(path);
  } catch (const std::exception&) {
    throw DataError("cannot read " + path.filename().string());
  }
  try {
    return json::parse(text);
  } catch (const json::exception& error) {
    throw DataError(path.filename().string() + ": " + error.what());
  }
}

// error_handler_t::replace makes dump substitute invalid UTF-8 instead of throwing, so the written
// text may differ from the bytes received. This is why StoreRegistration also keeps a hex copy of
// each value.
void WriteJson(const fs::path& path, const json& value) {
  WriteFileAtomically(path, value.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
}

// Uses two uppercase digits per byte, high nibble first: "A\n" (0x41, 0x0A) becomes "410A".
std::string HexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 0xF];
  }
  return hex;
}

// Decodes the string two digits at a time, so "410A" gives 0x41 and 0x0A. A trailing odd digit is
// ignored, and a pair that is not hex makes std::stoi throw, which Registrations turns into a
// DataError.
std::string BytesOfHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// A plain file name for a URL path: no escaping is ever needed.
bool IsPlainUrlName(const std::string& name) {
  // On top of IsSafeName, every byte must be ASCII alphanumeric, '.', '-' or '_'.
  if (!IsSafeName(name)) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_') return false;
  return true;
}

// The shape check lets callers treat users["users"] as an array without further tests.
json UsersJson(const fs::path& root) {
  json users = ReadJson(root / "users.json");
  if (!users.is_object() || !users.contains("users") || !users["users"].is_array())
    throw DataError("users.json: expected {\"users\": [...]}");
  return users;
}

// A missing state counts as unregistered. A missing or mistyped serial or password, or a state
// other than the three known words, ends in a DataError.
User UserOf(const json& entry) {
  try {
    User user;
    user.serial = entry.at("serial").get<std::string>();
    user.password = entry.at("password").get<std::string>();
    const std::string state = entry.value("state", std::string("unregistered"));
    auto parsed = ParseRegistrationState(state);
    if (!parsed) throw DataError("users.json: unknown state \"" + state + "\"");
    user.state = *parsed;
    return user;
  } catch (const json::exception& error) {
    throw DataError(std::string("users.json: ") + error.what());
  }
}

// Checks the serial before it becomes part of a path, so a rejected serial never touches the disk.
fs::path RegistrationsFile(const fs::path& root, const std::string& serial) {
  if (!IsSafeName(serial)) throw DataError("serial number unusable as a file name: " + serial);
  return root / "registrations" / (serial + ".json");
}

}  // namespace

const char* ToString(RegistrationState state) {
  switch (state) {
    case RegistrationState::Unregistered: return "unregistered";
    case RegistrationState::Pending: return "pending";
    case RegistrationState::Registered: return "registered";
  }
  // Reached only for values outside the three enumerators.
  return "unregistered";
}

std::optional<RegistrationState> ParseRegistrationState(std::string_view text) {
  if (text == "unregistered") return RegistrationState::Unregistered;
  if (text == "pending") return RegistrationState::Pending;
  if (text == "registered") return RegistrationState::Registered;
  return std::nullopt;
}

// Searches linearly, and with duplicate keys the first one wins.
std::string Registration::Field(const std::string& key) const {
  for (const auto& [name, value] : fields)
    if (name == key) return value;
  return {};
}

DataFolder::DataFolder(fs::path root) : m_root(std::move(root)) {}

// Entries are parsed in order up to the match, so a malformed entry before the matching one makes
// the whole lookup throw.
std::optional<User> DataFolder::FindUser(const std::string& serial) const {
  std::lock_guard lock(m_mutex);
  const json users = UsersJson(m_root);
  for (const auto& entry : users["users"]) {
    User user = UserOf(entry);
    if (user.serial == serial) return user;
  }
  return std::nullopt;
}

bool DataFolder::SetState(const std::string& serial, RegistrationState state) {
  std::lock_guard lock(m_mutex);
  json users = UsersJson(m_root);
  bool found = false;
  // Every entry carrying the serial is updated, not just the first one.
  for (auto& entry : users["users"]) {
    if (UserOf(entry).serial == serial) {
      entry["state"] = ToString(state);
      found = true;
    }
  }
  // The file is rewritten only when something changed, and always in WriteJson's own formatting.
  if (found) WriteJson(m_root / "users.json", users);
  return found;
}

std::vector<SoftwareFile> DataFolder::Software() const {
  std::lock_guard lock(m_mutex);
  const json index = ReadJson(m_root / "software.json");
  if (!index.is_object() || !index.contains("files") || !index["files"].is_array())
    throw DataError("software.json: expected {\"files\": [...]}");
  if (index["files"].size() > kMaxListedFiles)
    throw DataError("software.json: more than 65535 files");

  std::vector<SoftwareFile> files;
  for (const auto& entry : index["files"]) {
    // files.size() equals this entry's index, because every earlier entry was either pushed or has
    // already thrown.
    const std::string where = "software.json: file " + std::to_string(files.size()) + ": ";
    try {
      SoftwareFile file;
      file.path = entry.at("path").get<std::string>();
      file.stamp = entry.value("stamp", std::string());
      // A missing catalogueCheck counts as 0 and true counts as 1. A string makes get<int> throw,
      // which is reported with the entry's index.
      const json& check = entry.contains("catalogueCheck") ? entry["catalogueCheck"] : json(0);
      const int checkValue = check.is_boolean() ? (check.get<bool>() ? 1 : 0) : check.get<int>();
      // Paths must have 1 to 247 bytes, so a 248-byte path is refused.
      if (file.path.empty() || file.path.size() >= 248)
        throw DataError(where + "path must have 1 to 247 bytes");
      if (file.stamp.size() > 15) throw DataError(where + "stamp longer than 15 bytes");
      if (checkValue < 0 || checkValue > 255)
        throw DataError(where + "catalogueCheck must be 0 to 255 or a boolean");
      file.catalogueCheck = static_cast<std::uint8_t>(checkValue);

      std::string stored = entry.value("storedAs", std::string());
      // Without storedAs, the listed path is used with '/' folders: "Reports\\table.css" is looked
      // for as software/Reports/table.css.
      if (stored.empty()) {
        stored = file.path;
        for (char& c : stored)
          if (c == '\\') c = '/';
      }
      // A listed path such as "..\\x" fails here unless storedAs names a safe place instead.
      if (!IsSafeRelativePath(stored))
        throw DataError(where + "\"" + stored +
                        "\" is no safe place below software/; give the file a storedAs name");
      file.source = m_root / "software" / fs::path(stored);
      files.push_back(std::move(file));
    } catch (const json::exception& error) {
      throw DataError(where + error.what());
    }
  }
  return files;
}

std::optional<ClientRelease> DataFolder::Client() const {
  std::lock_guard lock(m_mutex);
  // A missing client.json means no client, but a present and malformed one throws.
  if (!fs::exists(m_root / "client.json")) return std::nullopt;
  const json client = ReadJson(m_root / "client.json");
  try {
    ClientRelease release;
    release.version = client.at("version").get<int>();
    release.fileName = client.at("file").get<std::string>();
    if (!IsPlainUrlName(release.fileName))
      throw DataError("client.json: file must be a plain name of letters, digits, '.', '-', '_'");
    return release;
  } catch (const json::exception& error) {
    throw DataError(std::string("client.json: ") + error.what());
  }
}

std::optional<std::string> DataFolder::ManualFileName() const {
  std::lock_guard lock(m_mutex);
  // As in Client: no manual.json means no manual, while a broken one throws.
  if (!fs::exists(m_root / "manual.json")) return std::nullopt;
  const json manual = ReadJson(m_root / "manual.json");
  try {
    std::string name = manual.at("file").get<std::string>();
    if (!IsPlainUrlName(name))
      throw DataError("manual.json: file must be a plain name of letters, digits, '.', '-', '_'");
    return name;
  } catch (const json::exception& error) {
    throw DataError(std::string("manual.json: ") + error.what());
  }
}

// Read, append and write all happen under the lock, so two registrations for the same serial
// cannot overwrite each other.
void DataFolder::StoreRegistration(const Registration& registration) {
  std::lock_guard lock(m_mutex);
  const fs::path file = RegistrationsFile(m_root, registration.serial);
  // A first registration starts the file with an empty list.
  json stored = json::object({{"registrations", json::array()}});
  if (fs::exists(file)) stored = ReadJson(file);

  json fields = json::array();
  for (const auto& [key, value] : registration.fields)
    fields.push_back({{"key", key}, {"text", value}, {"hex", HexOf(value)}});
  stored["registrations"].push_back({{"fields", fields}, {"langEn", registration.langEn}});
  // registrations/ may not exist yet, and the write needs its folder.
  fs::create_directories(file.parent_path());
  WriteJson(file, stored);
}

// Values are rebuilt from "hex", not "text", because the text may have been altered by WriteJson.
// Any missing key or bad hex becomes a DataError naming the file.
std::vector<Registration> DataFolder::Registrations(const std::string& serial) const {
  std::lock_guard lock(m_mutex);
  const fs::path file = RegistrationsFile(m_root, serial);
  std::vector<Registration> result;
  if (!fs::exists(file)) return result;
  try {
    const json stored = ReadJson(file);
    for (const auto& entry : stored.at("registrations")) {
      Registration registration;
      registration.serial = serial;
      registration.langEn = entry.at("langEn").get<bool>();
      for (const auto& field : entry.at("fields"))
        registration.fields.emplace_back(field.at("key").get<std::string>(),
                                         BytesOfHex(field.at("hex").get<std::string>()));
      result.push_back(std::move(registration));
    }
  } catch (const std::exception& error) {
    throw DataError(file.filename().string() + ": " + error.what());
  }
  return result;
}

fs::path DataFolder::StoreLog(const std::string& serial, const std::string& folder,
                              const std::string& name, std::string_view content) {
  // Names are checked before the lock is taken, so rejected input never creates folders.
  if (!IsSafeName(serial)) throw DataError("serial number unusable as a folder name: " + serial);
  if (!IsSafeName(name) || (!folder.empty() && !IsSafeRelativePath(folder)))
    throw DataError("unsafe log path");

  std::lock_guard lock(m_mutex);
  fs::path dir = m_root / "logs" / serial;
  if (!folder.empty()) dir /= fs::path(folder);
  fs::create_directories(dir);
  fs::path target = dir / name;
  // symlink_status makes even a dangling link count as taken. With "a.log" and "a.log~1" present,
  // the log is written as "a.log~2".
  for (int n = 1; fs::exists(fs::symlink_status(target)); ++n) target = dir / (name + "~" + std::to_string(n));

  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  // The stream is tested after close, so a failure while flushing is reported as well.
  if (!out) throw DataError("cannot write " + target.string());
  return target;
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  // The counter gives each call in the process its own temporary name, users.json.tmp0, then
  // users.json.tmp1, so concurrent writes do not share one.
  const fs::path temporary = path.string() + ".tmp" + std::to_string(counter++);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw DataError("cannot write " + temporary.string());
  }
  // The rename replaces the target only after the whole content is on disk.
  fs::rename(temporary, path);
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DataError("cannot open " + path.string());
  // The file is read in binary mode, so the bytes come back unchanged.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace koru::server
