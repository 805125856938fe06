/*
 * Serves the endpoints of the update service from a data folder. Handle sends downloads to GET,
 * and for the six POST endpoints it first checks the method, the kind of body and its size.
 * update.php and manual.php check the serial and password themselves; the other endpoints need the
 * session that update.php opened, which is looked up through the KORU_SESSION cookie. Update picks
 * the verdict in the order C, U, P, then L, and stores the L file list in the session so get.php
 * indexes the same list. Registrations and logs are written through DataFolder, and each refusal
 * is a status plus one line of reason.
 */
#include "server/UpdateService.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "server/FileListReply.h"
#include "server/SafeNames.h"

namespace koru::server {

namespace fs = std::filesystem;

namespace {

// The client's body buffer holds 8191 bytes; nothing longer can come from it.
constexpr std::size_t kMaxFormBody = 8191;

// The client sends its form fields raw (nothing percent-encoded), so they are read raw: split at '&',
// then at the first '='.
struct FormFields {
  // Holds each allowed key once, with its value taken raw from after the first '='.
  std::map<std::string, std::string> values;
  std::string error;  // empty when the body could be read
};

// For example, "serial=1&pwd=a=b" gives serial "1" and pwd "a=b". An empty body, or a trailing
// '&', produces an empty field with no '=' and is an error. The first error stops parsing, and
// only form.error is meaningful after that.
FormFields ParseForm(const std::string& body, const std::set<std::string>& allowed) {
  FormFields form;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string field = body.substr(start, end - start);
    const std::size_t equals = field.find('=');
    if (equals == std::string::npos) {
      form.error = "malformed form field \"" + field + "\" (no '=')";
      return form;
    }
    const std::string key = field.substr(0, equals);
    if (!allowed.count(key)) {
      form.error = "unexpected form field \"" + key + "\"";
      return form;
    }
    if (!form.values.emplace(key, field.substr(equals + 1)).second) {
      form.error = "form field \"" + key + "\" given twice";
      return form;
    }
    start = end + 1;
  }
  return form;
}

// Limiting the text to at most 9 digits keeps stoi and stoul within range, because 999999999 is
// below 2^31.
bool IsDecimal(const std::string& text, std::size_t maxDigits) {
  return !text.empty() && text.size() <= maxDigits &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<std::string> DecodeHex(const std::string& hex) {
  if (hex.empty() || hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
      return std::nullopt;
    // Each pair of hex digits becomes one byte; for example, "4100" gives 'A' followed by a NUL
    // byte.
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

ServiceReply Text(std::string body) {
  ServiceReply reply;
  reply.body = std::move(body);
  return reply;
}

std::string ContentOf(const SoftwareFile& file) {
  try {
    return ReadWholeFile(file.source);
  } catch (const DataError&) {
    // The error is rethrown with the file's listed path instead of its source path.
    throw DataError("software file missing: " + file.path);
  }
}

const char* const kNoSession =
    "no session: this request must carry the KORU_SESSION cookie of a preceding /script/update.php";

}  // namespace

ServiceReply ServiceReply::Refuse(int status, const std::string& reason) {
  ServiceReply reply;
  reply.status = status;
  // The newline is appended here; Serve strips it again when it records the reason.
  reply.body = reason + "\n";
  return reply;
}

UpdateService::UpdateService(DataFolder& data, std::function<std::string()> publicUrl)
    : m_data(data), m_publicUrl(std::move(publicUrl)) {}

ServiceReply UpdateService::Handle(const ServiceRequest& request) {
  static const std::set<std::string> kPostEndpoints = {
      "/script/update.php",   "/script/get.php",       "/script/register.php",
      "/script/manual.php",   "/script/logsetdir.php", "/script/logupload.php"};

  // Downloads are routed before the POST checks, so these paths never reach the endpoint list.
  if (request.path.starts_with("/client/") || request.path.starts_with("/manual/")) {
    if (request.method != "GET") return ServiceReply::Refuse(405, "downloads take GET");
    return Download(request.path);
  }
  if (!kPostEndpoints.count(request.path))
    return ServiceReply::Refuse(404, "no such endpoint: " + request.path);
  if (request.method != "POST") return ServiceReply::Refuse(405, request.path + " takes POST");

  const bool upload = request.path == "/script/logupload.php";
  // logupload.php must come as multipart and every other endpoint must not; a mismatch in either
  // direction gets a 400.
  if (upload != request.multipart) {
    return ServiceReply::Refuse(
        400, upload ? "expected a multipart/form-data body"
                    : "expected an application/x-www-form-urlencoded body, not multipart");
  }
  // The 8191-byte limit applies only to form bodies; uploads are bounded by the server's payload
  // maximum instead.
  if (!upload && request.body.size() > kMaxFormBody)
    return ServiceReply::Refuse(413, "form body of " + std::to_string(request.body.size()) +
                                         " bytes; at most 8191 are accepted");

  if (request.path == "/script/update.php") return Update(request);
  if (request.path == "/script/manual.php") return Manual(request);

  std::optional<Session> session;
  // An empty cookie is not looked up at all and leads straight to 403.
  if (!request.sessionId.empty()) session = m_sessions.Find(request.sessionId);
  if (!session) return ServiceReply::Refuse(403, kNoSession);

  if (request.path == "/script/get.php") return GetFile(request, *session);
  if (request.path == "/script/register.php") return Register(request, *session);
  // LogSetDir receives the id rather than the copied session, because it has to change the session
  // stored in the table.
  if (request.path == "/script/logsetdir.php") return LogSetDir(request, request.sessionId);
  return LogUpload(request, *session);
}

ServiceReply UpdateService::Update(const ServiceRequest& request) {
  const FormFields form =
      ParseForm(request.body, {"serial", "pwd", "notify", "batch", "clientversion"});
  if (!form.error.empty()) return ServiceReply::Refuse(400, form.error);
  // serial, pwd and clientversion are required. notify and batch may be left out, but when given
  // they must be exactly "1".
  for (const char* required : {"serial", "pwd", "clientversion"})
    if (!form.values.count(required))
      return ServiceReply::Refuse(400, std::string("missing form field \"") + required + "\"");
  for (const char* flag : {"notify", "batch"}) {
    auto it = form.values.find(flag);
    if (it != form.values.end() && it->second != "1")
      return ServiceReply::Refuse(400, std::string("form field \"") + flag + "\" must be 1");
  }
  const std::string& version = form.values.at("clientversion");
  if (!IsDecimal(version, 9)) return ServiceReply::Refuse(400, "clientversion must be a decimal number");

  const auto user = m_data.FindUser(form.values.at("serial"));
  // An unknown serial and a wrong password get the same verdict 'I' text instead of a refusal, and
  // no session is opened for either.
  if (!user || user->password != form.values.at("pwd")) return Text("I incorrect serial number or password");

  Session session{user->serial, 0, nullptr, {}};
  ServiceReply reply;
  const auto client = m_data.Client();
  // The client-version check comes first. For example, clientversion "3" against a stored version
  // 4 gives 'C' even for an unregistered user.
  if (client && std::stoi(version) < client->version) {
    session.verdict = 'C';
    reply = Text("Client Update: " + m_publicUrl() + "/client/" + client->fileName);
  } else if (user->state == RegistrationState::Unregistered) {
    session.verdict = 'U';
    reply = Text("U registration required");
  } else if (user->state == RegistrationState::Pending) {
    session.verdict = 'P';
    reply = Text("P registration not confirmed yet");
  } else {
    // The software list is copied once and shared with the session, so later get.php requests
    // index exactly the list this reply described.
    auto files = std::make_shared<std::vector<SoftwareFile>>(m_data.Software());
    std::vector<FileListRecord> records;
    for (const auto& file : *files) {
      const FileFacts facts = FactsOf(file);
      // The size must fit the 32-bit field of a wire record.
      if (facts.size > 0xFFFFFFFFu) throw DataError("software file of 4 GiB or more: " + file.path);
      records.push_back({file.path, static_cast<std::uint32_t>(facts.size), file.stamp, file.catalogueCheck,
                         facts.md5});
    }
    session.verdict = 'L';
    session.files = std::move(files);
    reply = Text(EncodeFileList(records));
    reply.contentType = "application/octet-stream";
  }
  const std::string id = m_sessions.Open(std::move(session));
  // Every verdict from C to L sets the session cookie; only the 'I' reply above goes out without
  // one.
  reply.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" + id + "; Path=/; HttpOnly");
  return reply;
}

FileFacts UpdateService::FactsOf(const SoftwareFile& file) {
  try {
    return m_facts.Of(file.source);
  } catch (const DataError&) {
    throw DataError("software file missing: " + file.path);
  }
}

ServiceReply UpdateService::GetFile(const ServiceRequest& request, const Session& session) {
  // Only sessions opened with verdict 'L' may fetch files; a session from a 'P' reply, for
  // example, gets a 409 that names its verdict.
  if (session.verdict != 'L')
    return ServiceReply::Refuse(409, std::string("this session received no file list (verdict ") +
                                         session.verdict + ")");
  if (!request.body.starts_with("f="))
    return ServiceReply::Refuse(400, "expected the body f=<index> or f=-1");
  const std::string index = request.body.substr(2);
  // "f=-1" is the closing notice and is answered before any index check.
  if (index == "-1") return Text("OK");
  if (!IsDecimal(index, 9)) return ServiceReply::Refuse(400, "malformed index \"" + index + "\"");

  // Safe from overflow because IsDecimal allowed at most 9 digits. A file list that is empty turns
  // every index into a 404.
  const std::size_t position = std::stoul(index);
  if (position >= session.files->size())
    return ServiceReply::Refuse(404, "index " + index + " is outside this session's file list of " +
                                         std::to_string(session.files->size()) + " files");
  ServiceReply reply = Text("BF" + ContentOf((*session.files)[position]));
  reply.contentType = "application/octet-stream";
  return reply;
}

ServiceReply UpdateService::Register(const ServiceRequest& request, const Session& session) {
  static const char* const kFields[] = {"name",     "company",  "distributor", "zip", "address1",
                                        "address2", "phone",    "fax",         "email"};
  std::set<std::string> allowed(std::begin(kFields), std::end(kFields));
  allowed.insert("lang");
  const FormFields form = ParseForm(request.body, allowed);
  if (!form.error.empty()) return ServiceReply::Refuse(400, form.error);

  Registration registration;
  registration.serial = session.serial;
  for (const char* key : kFields) {
    auto it = form.values.find(key);
    if (it == form.values.end())
      return ServiceReply::Refuse(400, std::string("missing form field \"") + key + "\"");
    auto bytes = DecodeHex(it->second);
    if (!bytes)
      return ServiceReply::Refuse(400, std::string("field \"") + key + "\" is not hexadecimal bytes");
    // DecodeHex never returns an empty string, so back() is valid. For "4100", the NUL at the end
    // is checked and removed, and the field becomes "A".
    if (bytes->back() != '\0')
      return ServiceReply::Refuse(400, std::string("field \"") + key + "\" does not end in a 00 byte");
    bytes->pop_back();
    if (bytes->find('\0') != std::string::npos)
      return ServiceReply::Refuse(400, std::string("field \"") + key + "\" holds a 00 byte before its end");
    registration.fields.emplace_back(key, std::move(*bytes));
  }
  if (auto lang = form.values.find("lang"); lang != form.values.end()) {
    if (lang->second != "en") return ServiceReply::Refuse(400, "lang must be en");
    registration.langEn = true;
  }
  m_data.StoreRegistration(registration);
  // The registration is stored before the user becomes pending, so the next update.php answers
  // with verdict 'P'.
  m_data.SetState(session.serial, RegistrationState::Pending);
  return Text(" Done");
}

ServiceReply UpdateService::Manual(const ServiceRequest& request) {
  const FormFields form = ParseForm(request.body, {"serial", "pwd"});
  if (!form.error.empty()) return ServiceReply::Refuse(400, form.error);
  if (!form.values.count("serial") || !form.values.count("pwd"))
    return ServiceReply::Refuse(400, "expected the fields serial and pwd");

  const auto user = m_data.FindUser(form.values.at("serial"));
  if (!user || user->password != form.values.at("pwd"))
    return ServiceReply::Refuse(403, "incorrect serial number or password");
  // Unlike update.php, a wrong login here is an HTTP refusal, and only users in the registered
  // state get the manual.
  if (user->state != RegistrationState::Registered)
    return ServiceReply::Refuse(403, "the manual is served to registered users only");
  const auto manual = m_data.ManualFileName();
  if (!manual) return ServiceReply::Refuse(404, "the data folder holds no manual");
  return Text("PDF AT: " + m_publicUrl() + "/manual/" + *manual);
}

ServiceReply UpdateService::LogSetDir(const ServiceRequest& request, const std::string& sessionId) {
  if (!request.body.starts_with("dir="))
    return ServiceReply::Refuse(400, "expected the body dir=<folder>");
  const std::string folder = request.body.substr(4);
  if (!IsSafeRelativePath(folder))
    return ServiceReply::Refuse(400, "unsafe or malformed log folder \"" + folder + "\"");
  // The session may have been dropped since Handle found it, for example by the 4096-session cap,
  // and that case also gets the no-session refusal.
  if (!m_sessions.SetLogFolder(sessionId, folder)) return ServiceReply::Refuse(403, kNoSession);
  return Text("OK");
}

ServiceReply UpdateService::LogUpload(const ServiceRequest& request, const Session& session) {
  const auto& parts = request.parts;
  // Exactly two parts are accepted, in this order; the uploaded file's name comes from the text of
  // the "name" part, not from its filename.
  if (parts.size() != 2 || parts[0].name != "file" || parts[1].name != "name")
    return ServiceReply::Refuse(400, "expected exactly the parts \"file\" and then \"name\"");
  if (parts[0].fileName.empty()) return ServiceReply::Refuse(400, "the part \"file\" has no file name");
  const std::string& name = parts[1].content;
  if (!IsSafeName(name)) return ServiceReply::Refuse(400, "unsafe or malformed log file name \"" + name + "\"");
  // logFolder is "" if no logsetdir.php came first in this session.
  m_data.StoreLog(session.serial, session.logFolder, name, parts[0].content);
  return Text("OK");
}

ServiceReply UpdateService::Download(const std::string& path) {
  const bool isClient = path.starts_with("/client/");
  // "/client/" and "/manual/" are both 8 characters long, so this offset works for either prefix.
  const std::string name = path.substr(8);  // after "/client/" or "/manual/"
  std::optional<std::string> offered;
  if (isClient) {
    if (auto client = m_data.Client()) offered = client->fileName;
  } else {
    offered = m_data.ManualFileName();
  }
  // Only the one name the data folder offers is served, so "/client/../x" or any other name gets a
  // 404 before any file is read.
  if (!offered || name != *offered) return ServiceReply::Refuse(404, "no such file: " + path);

  ServiceReply reply = Text(ReadWholeFile(m_data.Root() / (isClient ? "client" : "manual") / name));
  reply.contentType = isClient ? "application/octet-stream" : "application/pdf";
  return reply;
}

}  // namespace koru::server
