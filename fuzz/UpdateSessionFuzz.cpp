// A whole update run against replies taken from the fuzz input: the reference server answers
// "/script/update.php" and "/script/get.php" with declared replies, and RunUpdate runs with the real
// main window on a card in a sandbox (fuzz/SessionHarness.h), every message box answered.
//
// Input: one byte of flags (kFlag... below), then the replies, separated by kSeparator: first the
// update reply, then the get.php replies for f=0, f=1, ... (for a client update: the executable). In
// the update reply "@SERVER@" stands for the server's "127.0.0.1:<port>", so that a client update
// can name it.
//
// Beyond "no crash": nothing is written outside the card; every file on the card holds exactly the
// content of a complete, well-marked file reply of the listed size for a record with its path (or is "ver.dat",
// "pass.ini" or the downloaded client, in the forms the run writes them); folders are only those along
// listed paths; no temporary file is left; file requests go out in rising order and end with one
// closing notice, and only after an accepted list; a run that completes saves the list and the login,
// one that fails keeps them; "Update complete" never follows a failure; a relaunch is asked for exactly
// when a client was downloaded.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "app/SavedCredentials.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/SessionHarness.h"
#include "platform/os/TextConvert.h"
#include "server/FileListReply.h"
#include "update/CardPath.h"
#include "update/UpdateReply.h"

namespace {

namespace fs = std::filesystem;
using koru::fuzz::AnsweredWindow;
using koru::fuzz::Printable;
using koru::fuzz::SessionHarness;
using koru::server::DeclaredReply;

constexpr std::string_view kSeparator = "<<KORU-NEXT>>";

enum : std::uint8_t {
  kFlagFixFraming = 1 << 0,     // an 'L' reply gets the count of its whole records (the rest is cut)
  kFlagAnswerYes = 1 << 1,      // a question box is answered Yes
  kFlagBatch = 1 << 2,          // batch mode
  kFlagNotify = 1 << 3,         // "Receive update news"
  kFlagErrorStatus = 1 << 4,    // every reply comes with HTTP status 500
  kFlagCatalogueGiven = 1 << 5, // the last reply is instead the card's "ver.dat" before the run
  kFlagDropLastFile = 1 << 6,   // the connection drops half way through the last file reply
};

const std::string kNoSuchReply = "no reply declared";
const std::wstring kUpdateFailed = L"Update failed";
const std::wstring kUpdateComplete = L"Update complete";
const std::wstring kUpToDate = L"Your software is up to date. No update is required at this time";

std::vector<std::string> Split(std::string_view input) {
  std::vector<std::string> parts;
  for (;;) {
    const std::size_t at = input.find(kSeparator);
    parts.emplace_back(input.substr(0, at));
    if (at == std::string_view::npos) return parts;
    input.remove_prefix(at + kSeparator.size());
  }
}

void FixFraming(std::string& reply) {
  if (reply.size() < 4 + kFileEntrySize || reply[0] != 'L') return;
  const std::size_t count = std::min<std::size_t>((reply.size() - 4) / kFileEntrySize, 65535);
  reply.resize(4 + count * kFileEntrySize);
  reply[2] = static_cast<char>(count >> 8);
  reply[3] = static_cast<char>(count);
}

void ReplaceAll(std::string& text, std::string_view what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// The card-relative place a record's path names, as the file system sees it.
fs::path PlaceOf(std::string_view cardPath) { return CardPathToFs(cardPath).lexically_normal(); }

// Whether a regular file is there; a name the system refuses (too long, say) holds none.
bool IsFile(const fs::path& place) {
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(place, ec));
}

bool Shown(const std::vector<AnsweredWindow>& windows, const std::wstring& text) {
  return std::any_of(windows.begin(), windows.end(), [&](const AnsweredWindow& w) { return w.messageBox && w.text == text; });
}

std::string Describe(const std::vector<AnsweredWindow>& windows) {
  std::string text;
  for (const auto& w : windows) text += (w.messageBox ? "[" + WideToUtf8(w.text) + "]" : "[dialog " + std::to_string(w.type) + "]");
  return text;
}

// What one input declares and what the run may leave behind.
struct Session {
  std::uint8_t flags = 0;
  std::string updateReply;
  std::vector<std::string> fileReplies;  // get.php f=0, f=1, ...; for a client update [0] is the executable
  std::optional<std::string> catalogueBefore;
  UpdateReplyKind kind = UpdateReplyKind::Invalid;
  ParsedFileList list;
  std::string clientPath;  // the path a client update's URL names on our server, if it does

  bool Has(std::uint8_t flag) const { return (flags & flag) != 0; }
  int Status() const { return Has(kFlagErrorStatus) ? 500 : 200; }
};

Session Prepare(const std::uint8_t* data, std::size_t size) {
  Session s;
  s.flags = data[0];
  std::vector<std::string> parts = Split(koru::fuzz::AsText(data + 1, size - 1));
  if (s.Has(kFlagCatalogueGiven) && parts.size() >= 2) {
    s.catalogueBefore = parts.back();
    parts.pop_back();
  }
  s.updateReply = parts[0];
  s.fileReplies.assign(parts.begin() + 1, parts.end());
  if (s.Has(kFlagFixFraming)) FixFraming(s.updateReply);
  const std::string host = SessionHarness::Instance().HostAndPort();
  if (s.updateReply.starts_with("C")) ReplaceAll(s.updateReply, "@SERVER@", host);
  const ReplyBytes reply(reinterpret_cast<const std::uint8_t*>(s.updateReply.data()), s.updateReply.size());
  s.kind = ClassifyUpdateReply(reply);
  s.list = ParseFileList(reply);
  if (const auto url = ClientUpdateUrl(reply); url && url->starts_with("http://" + host + "/")) {
    const std::string rest = url->substr(7 + host.size());
    s.clientPath = rest.substr(0, rest.find_first_of("?#"));
  }
  return s;
}

void Declare(const Session& s) {
  auto& server = SessionHarness::Instance().Server();
  server.Declare("/script/update.php", DeclaredReply::Bytes(s.updateReply, s.Status()));
  if (s.kind == UpdateReplyKind::ClientUpdate) {
    if (!s.clientPath.empty())
      server.Declare(s.clientPath, DeclaredReply::Bytes(s.fileReplies.empty() ? "" : s.fileReplies[0], s.Status()));
    return;
  }
  for (std::size_t i = 0; i < s.fileReplies.size(); ++i) {
    DeclaredReply reply = DeclaredReply::Bytes(s.fileReplies[i], s.Status());
    if (s.Has(kFlagDropLastFile) && i + 1 == s.fileReplies.size()) reply.dropAfter = s.fileReplies[i].size() / 2;
    server.Declare({"/script/get.php", "f=" + std::to_string(i), -1}, reply);
  }
  server.Declare({"/script/get.php", "f=-1", -1}, DeclaredReply::Bytes("OK", s.Status()));
  server.Declare("/script/get.php", DeclaredReply::Bytes(kNoSuchReply, s.Status()));
}

// The file requests in the order they came: indexes, -1 for the closing notice.
std::vector<long> FileRequests() {
  std::vector<long> indexes;
  for (const auto& request : SessionHarness::Instance().Server().RequestsTo("/script/get.php")) {
    FUZZ_CHECK(request.body.starts_with("f="), "file request " + Printable(request.body));
    indexes.push_back(std::strtol(request.body.c_str() + 2, nullptr, 10));
  }
  return indexes;
}

void CheckSandbox() {
  const auto& harness = SessionHarness::Instance();
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(harness.Sandbox())) found.push_back(entry.path().filename());
  for (const auto& entry : fs::directory_iterator(harness.Card().parent_path())) found.push_back(entry.path().filename());
  std::sort(found.begin(), found.end());
  FUZZ_CHECK((found == std::vector<fs::path>{"card", "outside", "up"}), "something was written beside the card");
  FUZZ_CHECK(fs::is_empty(harness.Outside()), "something was written into the card's sibling");
}

std::string Md5Text(const std::string& bytes) {
  const auto md5 = koru::server::Md5Of(bytes);
  return std::string(reinterpret_cast<const char*>(md5.data()), md5.size());
}

// "ver.dat" as a completed run saves it: the list in memory form, each digest that of the card's file.
void CheckSavedCatalogue(const Session& s, const std::string& saved) {
  const auto& entries = s.list.entries;
  FUZZ_CHECK(saved.size() == entries.size() * kFileEntrySize, "ver.dat of " + std::to_string(saved.size()) + " bytes");
  std::map<fs::path, int> uses;
  for (const auto& e : entries) ++uses[PlaceOf(EntryPath(e))];
  for (std::size_t k = 0; k < entries.size(); ++k) {
    FileEntry stored;
    std::memcpy(&stored, saved.data() + k * kFileEntrySize, kFileEntrySize);
    const FileEntry& e = entries[k];
    const std::string where = "ver.dat record " + std::to_string(k);
    FUZZ_CHECK(stored.path == e.path && stored.size == e.size && stored.stamp == e.stamp &&
                   stored.catalogueCheck == e.catalogueCheck,
               where + " is not the list's record");
    const fs::path place = PlaceOf(EntryPath(e));
    if (uses[place] == 1 && place != "ver.dat" && place != "pass.ini" && IsFile(place)) {
      const std::string digest(reinterpret_cast<const char*>(stored.digest.data()), stored.digest.size());
      FUZZ_CHECK(digest == Md5Text(koru::fuzz::ReadWholeFile(place)), where + ": not the digest of " + place.string());
    }
  }
}

void CheckSavedLogin(const std::string& saved) {
  FUZZ_CHECK(saved.starts_with(std::string("serial=") + SessionHarness::kSerial + "\r\r\npass=kp1:") && saved.ends_with("\r\r\n"),
             "pass.ini " + Printable(saved));
  std::wstring serial, password;
  FUZZ_CHECK(ReadSavedCredentials(serial, password), "the saved pass.ini cannot be read");
  FUZZ_CHECK(serial == Utf8ToWide(SessionHarness::kSerial) && password == Utf8ToWide(SessionHarness::kPassword),
             "the saved login reads back differently");
}

void CheckRun(const Session& s, const SessionHarness::Outcome& outcome) {
  const std::string boxes = Describe(outcome.windows);
  FUZZ_CHECK(outcome.result == 0, "RunUpdate returned " + std::to_string(outcome.result));
  CheckSandbox();

  auto& server = SessionHarness::Instance().Server();
  FUZZ_CHECK(server.RequestsTo("/script/update.php").size() == 1, "one update request");

  // File requests: only after an accepted list, in rising order, closed by one notice.
  const std::vector<long> requests = FileRequests();
  const bool listed = s.kind == UpdateReplyKind::FileList && s.list.status == FileListStatus::Ok;
  if (!listed) {
    FUZZ_CHECK(requests.empty(), "file requests without an accepted list");
  } else {
    FUZZ_CHECK(!requests.empty() && requests.back() == -1, "the closing notice is missing");
    for (std::size_t i = 0; i + 1 < requests.size(); ++i) {
      FUZZ_CHECK(requests[i] >= 0 && static_cast<std::size_t>(requests[i]) < s.list.entries.size(), "file request out of the list");
      if (i > 0) FUZZ_CHECK(requests[i] > requests[i - 1], "file requests out of order");
    }
  }
  const bool fetched = listed && requests.size() > 1;
  const bool failed = Shown(outcome.windows, kUpdateFailed);
  const bool completed = listed && !failed;

  // What each place on the card may hold.
  std::map<fs::path, std::vector<std::string>> allowed;
  std::set<fs::path> folders;
  if (listed) {
    for (const auto& e : s.list.entries) {
      const std::string_view path = EntryPath(e);
      std::wstring wide = Utf8ToWide(path);
      if (wide.size() > 248) wide.resize(248);
      for (const fs::path& place : {PlaceOf(path), PlaceOf(WideToUtf8(wide))})
        for (fs::path folder = place.parent_path(); folder.has_relative_path(); folder = folder.parent_path())
          folders.insert(folder);
    }
    for (std::size_t i = 0; i + 1 < requests.size(); ++i) {
      const auto index = static_cast<std::size_t>(requests[i]);
      const std::string& reply = index < s.fileReplies.size() ? s.fileReplies[index] : kNoSuchReply;
      const bool complete = !(s.Has(kFlagDropLastFile) && index + 1 == s.fileReplies.size());
      const ReplyBytes bytes(reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size());
      if (complete && CheckFileReply(bytes) == FileReplyCheck::FileOk && reply.size() - 2 == s.list.entries[index].size)
        allowed[PlaceOf(EntryPath(s.list.entries[index]))].push_back(reply.substr(2));
    }
  }
  // A "table.css" that was asked for makes the run copy "Reports\table.css" (the master) over every
  // "table.css" below "Reports" and into "AppData\KDX\Reports".
  std::optional<std::string> master;
  const bool propagated = listed && std::any_of(requests.begin(), requests.end() - 1, [&](long index) {
    return EntryBaseName(s.list.entries[static_cast<std::size_t>(index)]) == "table.css";
  });
  if (propagated) {
    for (const char* folder : {"AppData", "AppData/KDX", "AppData/KDX/Reports"}) folders.insert(folder);
    if (IsFile("Reports/table.css")) {
      master = koru::fuzz::ReadWholeFile("Reports/table.css");
      allowed["AppData/KDX/Reports/table.css"].push_back(*master);
    }
  }
  if (s.catalogueBefore) allowed["ver.dat"].push_back(*s.catalogueBefore);
  bool clientFromServer = false;
  if (s.kind == UpdateReplyKind::ClientUpdate) {
    for (const auto& request : server.Requests()) {
      if (request.method != "GET") continue;
      if (request.declared) allowed["new_koru-7"].push_back(s.fileReplies.empty() ? "" : s.fileReplies[0]);
      else clientFromServer = true;  // the server's own answer, not known here
    }
  }

  std::size_t files = 0;
  for (auto it = fs::recursive_directory_iterator(fs::current_path()); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path place = it->path().lexically_relative(fs::current_path());
    const fs::file_status status = it->symlink_status();
    FUZZ_CHECK(!fs::is_symlink(status), "a link on the card: " + place.string());
    if (fs::is_directory(status)) {
      FUZZ_CHECK(folders.count(place), "a folder no listed path runs through: " + Printable(place.string()) + " " + boxes);
      continue;
    }
    FUZZ_CHECK(fs::is_regular_file(status), "neither file nor folder: " + place.string());
    ++files;
    const std::string content = koru::fuzz::ReadWholeFile(it->path());
    if (place == "ver.dat" && completed && fetched) {
      CheckSavedCatalogue(s, content);
      continue;
    }
    if (place == "pass.ini" && completed && fetched) {
      CheckSavedLogin(content);
      continue;
    }
    if (place == "new_koru-7" && clientFromServer) continue;
    if (master && place.filename() == "table.css" && *place.begin() == "Reports" && place != "Reports/table.css" &&
        content == *master)
      continue;
    const auto& contents = allowed[place];
    FUZZ_CHECK(std::find(contents.begin(), contents.end(), content) != contents.end(),
               Printable(place.string()) + " holds " + Printable(content) + ", which no complete reply for it sent " + boxes);
  }

  // A completed run that fetched saves the list and the login (unless a listed folder took the name);
  // nothing takes away a catalogue the card had.
  std::error_code ec;
  if (completed && fetched) {
    for (const char* saved : {"ver.dat", "pass.ini"})
      FUZZ_CHECK(IsFile(saved) || fs::is_directory(fs::symlink_status(saved, ec)), std::string(saved) + " was not saved");
  }
  if (s.catalogueBefore) FUZZ_CHECK(IsFile("ver.dat"), "the card's ver.dat is gone");

  // The outcome the user sees.
  if (Shown(outcome.windows, kUpdateComplete)) {
    FUZZ_CHECK(completed && fetched && !s.Has(kFlagBatch), "\"Update complete\" after " + boxes);
    FUZZ_CHECK(outcome.windows.back().text == kUpdateComplete, "a message after \"Update complete\": " + boxes);
    for (const auto& e : s.list.entries)
      FUZZ_CHECK(IsFile(PlaceOf(EntryPath(e))), "completed without " + Printable(EntryPath(e)));
  }
  if (completed && !fetched) {
    FUZZ_CHECK(files == (s.catalogueBefore ? 1u : 0u), "a run that fetched nothing wrote files");
    FUZZ_CHECK(Shown(outcome.windows, kUpToDate) != s.Has(kFlagBatch), "up to date, told or not: " + boxes);
  }
  if (listed && failed) FUZZ_CHECK(outcome.windows.back().text == kUpdateFailed, "\"Update failed\" comes last: " + boxes);

  const bool clientWritten = s.kind == UpdateReplyKind::ClientUpdate && IsFile("new_koru-7");
  FUZZ_CHECK(outcome.relaunchPosted == clientWritten, "relaunch asked for " + std::string(outcome.relaunchPosted ? "without" : "despite") + " a client");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  auto& harness = SessionHarness::Instance();
  harness.Reset();
  const Session session = Prepare(data, size);
  if (session.catalogueBefore) koru::fuzz::WriteWholeFile("ver.dat", *session.catalogueBefore);
  Declare(session);

  koru::fuzz::SessionOptions options;
  options.batch = session.Has(kFlagBatch);
  options.notify = session.Has(kFlagNotify);
  options.answerYes = session.Has(kFlagAnswerYes);
  const SessionHarness::Outcome outcome = harness.Run(options);
  // KORU_FUZZ_TRACE=1 tells what each input did: the verdict, the file requests and the messages.
  static const bool trace = std::getenv("KORU_FUZZ_TRACE") != nullptr;
  if (trace) {
    std::string requests;
    for (long index : FileRequests()) requests += " " + std::to_string(index);
    std::fprintf(stderr, "session: reply %s, list %d (%zu records), requests:%s, windows: %s%s\n",
                 Printable(session.updateReply, 24).c_str(), static_cast<int>(session.list.status),
                 session.list.entries.size(), requests.c_str(), Describe(outcome.windows).c_str(),
                 outcome.relaunchPosted ? ", relaunch" : "");
  }
  CheckRun(session, outcome);
  return 0;
}
