/*
 * Drives whole update runs of the dialog against a local test server and a temporary card folder,
 * then checks the message boxes, the card's files, the request bodies and the dialog's controls.
 * Each test fills the server's data folder through `data`, seeds the card through `card`, starts a
 * run and answers boxes until the run ends. Replies can be replaced for a chosen request with
 * server.Declare, which makes a run fail at a chosen record. Tests that start several runs click
 * OK, wait for the end and reset m_ended before the next run starts.
 */
#include "tests/update/run/UpdateRunFixture.h"

#include <mutex>

#include "BuildConfig.h"
#include "net/CHttpClient.h"
#include "platform/os/CodeSignature.h"
#include "platform/os/ProcessLaunch.h"
#include "server/FileListReply.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "update/CatalogueFile.h"
#include "update/FileEntry.h"

using koru::server::DeclaredReply;
using koru::server::RegistrationState;

namespace {

// Keeps only each box's text, in order, so a whole run's boxes can be compared with one vector
// literal.
std::vector<std::wstring> Texts(const std::vector<ui::script::MessageBoxInfo>& boxes) {
  std::vector<std::wstring> texts;
  for (const auto& b : boxes) texts.push_back(b.text);
  return texts;
}

}  // namespace

// Three server files: one is on the card with other content and two are absent, so all three are
// fetched in list order as f=0, f=1 and f=2, followed by the closing f=-1.
TEST_F(UpdateRunTest, FetchesWhatDiffersAndRecordsTheCatalogueAndTheLogin) {
  data.AddFile("readme.txt", "hello card")
      .AddFile("Data\\vehicles.dat", std::string(5000, 'v'))
      .AddFile("Firmware\\boot\\version.txt", "3.1.0", "7", 1);
  card.Write("readme.txt", "old text");  // right name, wrong content
  HWND h = StartUpdate();
  auto boxes = AnswerBoxesUntilRunEnds(h);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Update complete");
  EXPECT_EQ(boxes[0].Icon(), MB_ICONINFORMATION);
  EXPECT_EQ(card.Read("readme.txt"), "hello card");
  EXPECT_EQ(card.Read("Data/vehicles.dat"), std::string(5000, 'v'));
  EXPECT_EQ(card.Read("Firmware/boot/version.txt"), "3.1.0");
  // Each fetch sends its record's index as f=N, and f=-1 always follows the last record.
  EXPECT_EQ(GetBodies(), (std::vector<std::string>{"f=0", "f=1", "f=2", "f=-1"}));
  // The catalogue holds the list with the digests of the written files; the login is saved protected.
  EXPECT_EQ(card.Read("ver.dat").size(), 3 * kFileEntrySize);
  // rfind with position 0 checks only that pass.ini starts with this prefix, so the rest of the
  // saved login is not pinned.
  EXPECT_EQ(card.Read("pass.ini").rfind("serial=123456789\r\r\npass=kp1:", 0), 0u);
  auto s = *script.State(h);
  // Each download adds one line with the server's name, backslashes kept, and its byte count:
  // "hello card" is 10 bytes, the vehicles file 5000 and "3.1.0" 5. Each line ends with two CRLFs.
  EXPECT_EQ(s.Child(IDC_STATUS_LOG)->text,
            L"Connecting to server.. \r\n"
            L"Downloading file: readme.txt - 10 bytes: OK\r\n\r\n"
            L"Downloading file: Data\\vehicles.dat - 5000 bytes: OK\r\n\r\n"
            L"Downloading file: Firmware\\boot\\version.txt - 5 bytes: OK\r\n\r\n");
  // After the run the overall bar and the count label stay visible, the per-file bar and label are
  // hidden, and the count reads 3/3.
  EXPECT_TRUE(s.Child(IDC_PROGRESS_OVERALL)->visible);
  EXPECT_TRUE(s.Child(IDC_COUNT_LABEL)->visible);
  EXPECT_FALSE(s.Child(IDC_PROGRESS_FILE)->visible);
  EXPECT_FALSE(s.Child(IDC_FILE_LABEL)->visible);
  EXPECT_EQ(s.Child(IDC_COUNT_LABEL)->text, L"3/3 Files");
}

// All card files already match and ver.dat exists, so no record is fetched, and ver.dat and
// pass.ini are left byte for byte as they were.
TEST_F(UpdateRunTest, EverythingGoodFetchesNothingAndWritesNothing) {
  data.AddFile("a.txt", "alpha").AddFile("b\\c.txt", "gamma");
  card.Write("a.txt", "alpha");
  card.Write("b/c.txt", "gamma");
  card.Write("ver.dat", "old catalogue");
  // Read before the run, so the check at the end shows the run left the login untouched.
  const std::string login = card.Read("pass.ini");
  HWND h = StartUpdate();
  auto boxes = AnswerBoxesUntilRunEnds(h);
  EXPECT_EQ(Texts(boxes), std::vector<std::wstring>{L"Your software is up to date. No update is required at this time"});
  EXPECT_EQ(GetBodies(), std::vector<std::string>{"f=-1"});  // the closing notice all the same
  EXPECT_EQ(card.Read("ver.dat"), "old catalogue");
  EXPECT_EQ(card.Read("pass.ini"), login);
}

// Two runs over the same card. The second changes only newer.bin's stamp from n1 to n2, and with
// both card files unchanged only record 1 is fetched.
TEST_F(UpdateRunTest, CatalogueRecordsAreJudgedByTheirStamp) {
  // First run: nothing on the card, both fetched, ver.dat written.
  data.AddFile("same.bin", "same", "s1", 1).AddFile("newer.bin", "newer", "n1", 1);
  HWND h = StartUpdate();
  EXPECT_EQ(AnswerBoxesUntilRunEnds(h).size(), 1u);
  ASSERT_TRUE(card.Exists("ver.dat"));
  // Closes the finished window so the second run can start.
  script.Click(h, IDOK);
  ASSERT_TRUE(WaitForEnd());
  // Second run: one stamp changed on the server, card files unchanged: only that one is fetched.
  m_ended = false;
  data.AddFile("newer.bin", "newer", "n2", 1);
  // Drops the first run's requests, so the bodies checked below belong to the second run only.
  server.ClearRequests();
  h = StartUpdate();
  EXPECT_EQ(Texts(AnswerBoxesUntilRunEnds(h)), std::vector<std::wstring>{L"Update complete"});
  EXPECT_EQ(GetBodies(), (std::vector<std::string>{"f=1", "f=-1"}));
}

// For a record added with a stamp, a matching card file without ver.dat is still fetched as f=0.
TEST_F(UpdateRunTest, CatalogueRecordWithoutVerDatIsFetched) {
  data.AddFile("cat.bin", "catalogued", "1", 1);
  card.Write("cat.bin", "catalogued");  // the right content, but nothing proves it
  HWND h = StartUpdate();
  AnswerBoxesUntilRunEnds(h);
  EXPECT_EQ(GetBodies(), (std::vector<std::string>{"f=0", "f=-1"}));
}

// Four plain files come first, so the blocked record is the fifth, at index 4. Its failure must
// leave f0 to f3 written, with no ver.dat and no protected login.
TEST_F(UpdateRunTest, FailureAtIndexFourNamesTheRecord) {
  for (int i = 0; i < 4; ++i) data.AddFile("f" + std::to_string(i) + ".txt", "x");
  struct Case { const char* what; int number; };
  // Blocks the same path in two ways, each with the number the box must show: a file named blocked
  // where the folder must be made, or a folder named data.bin where the file must be written.
  for (const Case c : {Case{"directory", 1005}, Case{"file", 5}}) {
    SCOPED_TRACE(c.what);
    data.AddFile("blocked\\data.bin", "content");
    // A file where the folder must go makes the folder fail; a folder where the file must go makes
    // the file fail.
    std::filesystem::remove_all(card / "blocked");
    if (std::string(c.what) == "directory") card.Write("blocked", "in the way");
    else std::filesystem::create_directories(card / "blocked" / "data.bin");
    HWND h = StartUpdate();
    auto boxes = AnswerBoxesUntilRunEnds(h);
    // The first box names the error and has no icon; the second closes the run with a warning
    // icon.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, FormatText(L"Cannot create file (%d)", c.number));
    EXPECT_EQ(boxes[0].Icon(), 0u);
    EXPECT_EQ(boxes[1].text, L"Update failed");
    EXPECT_EQ(boxes[1].Icon(), MB_ICONWARNING);
    EXPECT_EQ(card.Read("f3.txt"), "x");  // records before it stay written
    EXPECT_FALSE(card.Exists("ver.dat"));
    // A failed run must not save a login carrying the kp1: prefix.
    EXPECT_FALSE(card.Read("pass.ini").find("kp1:") != std::string::npos);
    script.Click(h, IDOK);
    ASSERT_TRUE(WaitForEnd());
    m_ended = false;
    // Removes the blocker so the next pass can set up its own.
    std::filesystem::remove_all(card / "blocked");
  }
}

// Fetched files are put in place in batches: a record must still find on the card what the records
// before it wrote, as a file and as a folder in its way.
TEST_F(UpdateRunTest, RecordsSeeWhatEarlierRecordsOfTheSameRunWrote) {
  // Records 0 and 1 name the same card file in two ways, so record 1 must overwrite what record 0
  // wrote. Record 2 writes a file called nest, and record 3 then needs nest as a folder, which
  // fails.
  data.AddFile("Sub\\x.txt", "first")
      .AddFileStoredAs("Sub/x.txt", "other/x.txt", "second")  // the same card file, named another way
      .AddFile("nest", "file")
      .AddFileStoredAs("nest\\inner.txt", "nest-inner.txt", "in");
  HWND h = StartUpdate();
  EXPECT_EQ(Texts(AnswerBoxesUntilRunEnds(h)),
            (std::vector<std::wstring>{L"Cannot create file (1004)", L"Update failed"}));
  // The second content shows record 1 found and replaced record 0's file.
  EXPECT_EQ(card.Read("Sub/x.txt"), "second");
  EXPECT_EQ(card.Read("nest"), "file");
  // All four fetches are requested even though placing record 3 fails.
  EXPECT_EQ(GetBodies(), (std::vector<std::string>{"f=0", "f=1", "f=2", "f=3", "f=-1"}));
}

// Record 1's reply is only the bytes "BF", so the run stops with number 2. one.txt stays written,
// two.txt keeps its old content and record 2 is never requested.
TEST_F(UpdateRunTest, MarkerOnlyReplyStopsThePassAfterEarlierRecordsWereWritten) {
  data.AddFile("one.txt", "1").AddFile("two.txt", "2").AddFile("three.txt", "3");
  // The rule matches get.php with body f=1, so records 0 and 2 get the normal reply.
  server.Declare({"/script/get.php", "f=1", 1}, DeclaredReply::Bytes("BF"));
  card.Write("two.txt", "previous");
  HWND h = StartUpdate();
  EXPECT_EQ(Texts(AnswerBoxesUntilRunEnds(h)),
            (std::vector<std::wstring>{L"Download cannot be completed (2)", L"Update failed"}));
  EXPECT_EQ(card.Read("one.txt"), "1");
  EXPECT_EQ(card.Read("two.txt"), "previous");
  EXPECT_FALSE(card.Exists("three.txt"));
  EXPECT_EQ(GetBodies(), (std::vector<std::string>{"f=0", "f=1", "f=-1"}));
}

// The stylesheet's fetch fails with number 3. Afterwards Reports/2026/table.css must still hold
// the old text, not the server's.
TEST_F(UpdateRunTest, StylesheetIsPropagatedEvenWhenItsFetchFailed) {
  data.AddFile("Reports\\table.css", "new style");
  card.Write("Reports/table.css", "old style");
  card.Write("Reports/2026/table.css", "old style");
  server.Declare({"/script/get.php", "f=0", 1}, DeclaredReply::Bytes("XXnope"));
  HWND h = StartUpdate();
  EXPECT_EQ(Texts(AnswerBoxesUntilRunEnds(h)),
            (std::vector<std::wstring>{L"Download cannot be completed (3)", L"Update failed"}));
  // The card's own stylesheet was copied through the reports folders.
  EXPECT_EQ(card.Read("Reports/2026/table.css"), "old style");
}

// Each path would land outside the card folder if joined to it as given: a parent step, a rooted
// path, a drive path, and a climb past the top from inside a folder. Each must end with number 1.
TEST_F(UpdateRunTest, HostilePathsAreNeverWrittenOutsideTheCard) {
  for (const char* path : {"..\\escaped.txt", "\\rooted.txt", "C:\\drive.txt", "a\\..\\..\\up.txt"}) {
    SCOPED_TRACE(path);
    // Builds the data folder for each pass with the user and one record, listed under the path but
    // stored as evil.txt.
    koru::server::DataFolderBuilder hostile(serverDir.path() / "data");
    hostile.AddUser("123456789", "demo").AddFileStoredAs(path, "evil.txt", "evil");
    HWND h = StartUpdate();
    auto boxes = AnswerBoxesUntilRunEnds(h);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"Cannot create file (1)");
    // The relative paths are checked one level above the card; the rooted one is checked at the
    // filesystem root.
    EXPECT_FALSE(std::filesystem::exists(card.path().parent_path() / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists("/rooted.txt"));
    EXPECT_FALSE(std::filesystem::exists(card.path().parent_path() / "up.txt"));
    script.Click(h, IDOK);
    ASSERT_TRUE(WaitForEnd());
    m_ended = false;
  }
}

// A 200000-byte file cannot be written under a 100000-byte limit. The old content must remain, and
// no name containing .tmp- may be left in the card's top folder.
TEST_F(UpdateRunTest, ShortWriteIsAFailureAndLeavesTheOldFile) {
  data.AddFile("big.bin", std::string(200000, 'b'));
  card.Write("big.bin", "old");
  HWND h = StartUpdate();
  std::vector<ui::script::MessageBoxInfo> boxes;
  {
    // The limit lasts only while the boxes are answered, so the reads below it are not limited.
    koru::test::ScopedFileSizeLimit limit(100000);
    boxes = AnswerBoxesUntilRunEnds(h);
  }
  EXPECT_EQ(Texts(boxes), (std::vector<std::wstring>{L"Cannot create file (1)", L"Update failed"}));
  EXPECT_EQ(card.Read("big.bin"), "old");
  for (const auto& entry : std::filesystem::directory_iterator(card.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// The stall limit is put back to 0 before any expectation is checked, so later tests do not
// inherit it.
TEST_F(UpdateRunTest, StalledFileTransferFailsWithText55) {
  CHttpClient::SetStallLimitForTesting(1);
  data.AddFile("slow.bin", "slow");
  // The declared reply sends "BFsl" and then stops for 20 seconds. The run must fail with number 1
  // and leave no slow.bin.
  server.Declare({"/script/get.php", "f=0", 1}, DeclaredReply::StalledAfter("BFsl", 3, std::chrono::seconds(20)));
  HWND h = StartUpdate();
  auto boxes = AnswerBoxesUntilRunEnds(h);
  CHttpClient::SetStallLimitForTesting(0);
  EXPECT_EQ(Texts(boxes), (std::vector<std::wstring>{L"Download cannot be completed (1)", L"Update failed"}));
  EXPECT_FALSE(card.Exists("slow.bin"));
}

// Each reply to update.php ends the run with exactly one box and no get.php request. The icon
// differs between cases that share the same text.
TEST_F(UpdateRunTest, RepliesOfEachKind) {
  struct Case { std::string reply; std::wstring text; UINT icon; };
  // Only the last case, which is longer and has other content, shows (#2) in its text.
  const Case cases[] = {
      {"IX", L"Incorrect serial number or password", 0},
      {"Zq", L"Invalid Response from server", MB_ICONWARNING},
      {"L", L"Invalid Response from server", 0},
      {"Client Update: https://host/x", L"Invalid Response from server", 0},
      {"L" + std::string(28, '\0'), L"Invalid Response from server", MB_ICONWARNING},
      {std::string("L\0\0\2", 4) + std::string(284, 'x'), L"Invalid Response from server (#2)", MB_ICONWARNING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // Clears the earlier cases' declarations so only this case's reply applies.
    server.ClearDeclaredReplies();
    server.Declare("/script/update.php", DeclaredReply::Bytes(c.reply));
    HWND h = StartUpdate();
    auto boxes = AnswerBoxesUntilRunEnds(h);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].Icon(), c.icon);
    EXPECT_TRUE(server.RequestsTo("/script/get.php").empty());
    script.Click(h, IDOK);
    ASSERT_TRUE(WaitForEnd());
    m_ended = false;
  }
}

// A pending registration asks a Yes/No question with a question icon, and answering No ends the
// run after that one box.
TEST_F(UpdateRunTest, PendingRegistrationAnsweredNoEndsSilently) {
  server.SetRegistrationState("123456789", RegistrationState::Pending);
  HWND h = StartUpdate();
  auto boxes = AnswerBoxesUntilRunEnds(h, {IDNO});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Icon(), MB_ICONQUESTION);
  EXPECT_EQ(boxes[0].Buttons(), static_cast<UINT>(MB_YESNO));
}

// Cancel on the agreement ends the run with one box and sends no registration request.
TEST_F(UpdateRunTest, UnregisteredUserDenyingThePolicyGetsText45) {
  server.SetRegistrationState("123456789", RegistrationState::Unregistered);
  HWND h = StartUpdate();
  HWND policy = script.WaitForDialog(IDD_AGREEMENT);
  ASSERT_TRUE(policy);
  script.Click(policy, IDCANCEL);
  auto boxes = AnswerBoxesUntilRunEnds(h);
  EXPECT_EQ(Texts(boxes), std::vector<std::wstring>{L"Could not complete user registration"});
  EXPECT_TRUE(server.RequestsTo("/script/register.php").empty());
}

// Agreeing and filling the form sends exactly one registration request carrying a non-empty
// session cookie, after one update request. The run then asks the user to confirm by email.
TEST_F(UpdateRunTest, UnregisteredUserRegistersOnTheWorkerWithTheRunsCookie) {
  server.SetRegistrationState("123456789", RegistrationState::Unregistered);
  HWND h = StartUpdate();
  HWND policy = script.WaitForDialog(IDD_AGREEMENT);
  ASSERT_TRUE(policy);
  script.Click(policy, IDOK);
  HWND form = script.WaitForDialog(IDD_REGISTRATION);
  ASSERT_TRUE(form);
  // Every field gets one character, so none is left empty.
  for (int id : {IDC_REG_NAME, IDC_REG_COMPANY, IDC_REG_ADDRESS1, IDC_REG_ADDRESS2, IDC_REG_PHONE, IDC_REG_FAX,
                 IDC_REG_EMAIL, IDC_REG_DISTRIBUTOR})
    script.Type(form, id, L"x");
  script.Click(form, IDOK);
  auto boxes = AnswerBoxesUntilRunEnds(h);
  EXPECT_EQ(Texts(boxes), std::vector<std::wstring>{L"Please check your email for confirmation message and try again"});
  auto update = server.RequestsTo("/script/update.php");
  auto reg = server.RequestsTo("/script/register.php");
  ASSERT_EQ(reg.size(), 1u);
  ASSERT_EQ(update.size(), 1u);
  EXPECT_FALSE(reg[0].CookieValue("KORU_SESSION").empty());
}

// With auto start, batch mode and nothing to fetch, the window ends by itself with result 0, and
// no box opens within 100 ms.
TEST_F(UpdateRunTest, BatchModeWithNothingToFetchEndsTheProgramWithoutABox) {
  data.AddFile("a.txt", "alpha");
  card.Write("a.txt", "alpha");
  // These flags start the run on opening, without StartUpdate.
  HWND h = Open([](CTesselDlg& dlg) {
    dlg.m_bAutoStart = true;
    dlg.m_bBatch = true;
  });
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_result, 0);  // ended by the relaunch message
  EXPECT_FALSE(script.WaitForMessageBox(std::chrono::milliseconds(100)).hwnd);
  (void)h;
}

// Batch mode still shows the failure box and the closing box, and they are answered one by one
// here.
TEST_F(UpdateRunTest, BatchModeStillShowsErrors) {
  data.AddFile("a.txt", "alpha");
  server.Declare({"/script/get.php", "f=0", 1}, DeclaredReply::Bytes("BF"));
  HWND h = Open([](CTesselDlg& dlg) {
    dlg.m_bAutoStart = true;
    dlg.m_bBatch = true;
  });
  ASSERT_TRUE(h);
  EXPECT_EQ(script.AnswerMessageBox().text, L"Download cannot be completed (2)");
  EXPECT_EQ(script.AnswerMessageBox().text, L"Update failed");
  ASSERT_TRUE(WaitForEnd());
}

// The client is signed on the card with the build's development key and then served with the
// number 311. The run must download it, write it beside the program and start it.
TEST_F(UpdateRunTest, ClientUpdateDownloadsTheSignedClientAndStartsItWithSwitchE) {
  // The newer client as the maker publishes it: signed with the key of the build.
  card.Write("release/koru-7", "#!/bin/sh\necho 3.1.1\n");
  ASSERT_TRUE(SignFile(card / "release/koru-7", KORU_DEV_SIGNING_KEY_PATH));
  const std::string release = card.Read("release/koru-7");
  data.SetClient(311, release, "koru-7");
  std::vector<std::vector<std::string>> launches;
  std::mutex mutex;
  // Records each launch instead of starting a process. The mutex guards the vector because the
  // launcher may be called off the test thread.
  SetProcessLauncherForTesting([&](const std::string& program, const std::vector<std::string>& args) {
    std::lock_guard lock(mutex);
    launches.push_back({program});
    launches.back().insert(launches.back().end(), args.begin(), args.end());
    return true;
  });
  HWND h = StartUpdate([](CTesselDlg& dlg) { dlg.m_bBatch = true; });
  ASSERT_TRUE(h);
  ASSERT_TRUE(WaitForEnd());  // the relaunch ended the window
  SetProcessLauncherForTesting({});
  EXPECT_EQ(m_result, 0);
  // Written as new_koru-7 with exactly the served bytes and the owner's execute bit set.
  EXPECT_EQ(card.Read("new_koru-7"), release);
  EXPECT_NE(std::filesystem::status(card / "new_koru-7").permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  ASSERT_EQ(launches.size(), 1u);
  // Started once, from the working directory, with /e as its only argument.
  EXPECT_EQ(launches[0], (std::vector<std::string>{"./new_koru-7", "/e"}));
  EXPECT_EQ(server.RequestsTo("/client/koru-7").size(), 1u);
  // The client is downloaded once and without the session cookie.
  EXPECT_TRUE(server.RequestsTo("/client/koru-7")[0].CookieValue("KORU_SESSION").empty());
  auto status = script.State(h);
  // The window no longer exists after the relaunch.
  EXPECT_FALSE(status.has_value());
}

// A server's error page where the client should be is no client: nothing is written or started.
TEST_F(UpdateRunTest, ClientDownloadAnsweredWithAnErrorPageIsNeitherWrittenNorStarted) {
  // A 404 page answers the client's path whatever the body, so the run shows one box, writes
  // nothing and launches nothing.
  data.SetClient(311, "#!/bin/sh\n", "koru-7");
  server.Declare(koru::server::ReplyRule{"/client/koru-7", std::nullopt, -1}, DeclaredReply::ErrorPage(404, "<html><body>Not Found</body></html>"));
  bool launched = false;
  // The lambda sets launched and returns true, so any launch attempt would show.
  SetProcessLauncherForTesting([&](const std::string&, const std::vector<std::string>&) { return launched = true; });
  HWND h = StartUpdate();
  EXPECT_EQ(Texts(AnswerBoxesUntilRunEnds(h)), std::vector<std::wstring>{L"Error downloading data"});
  SetProcessLauncherForTesting({});
  EXPECT_FALSE(card.Exists("new_koru-7"));
  EXPECT_FALSE(launched);
  EXPECT_TRUE(script.State(h).has_value());  // no relaunch ended the window
}

// Each of the program's three file names, listed by the server after readme.txt, must be refused
// with number 2 and keep the content written before the run.
TEST_F(UpdateRunTest, FileListCannotReplaceTheProgramsOwnExecutables) {
  for (const char* name : {"koru-7", "new_koru-7", "old_koru-7"}) {
    SCOPED_TRACE(name);
    koru::server::DataFolderBuilder list(serverDir.path() / "data");
    list.AddUser("123456789", "demo").AddFile("readme.txt", "hello").AddFileStoredAs(name, "unsigned.bin", "#!/bin/sh\n");
    card.Write(name, "the program");
    HWND h = StartUpdate();
    EXPECT_EQ(Texts(AnswerBoxesUntilRunEnds(h)),
              (std::vector<std::wstring>{L"Cannot create file (2)", L"Update failed"}));
    EXPECT_EQ(card.Read(name), "the program");
    script.Click(h, IDOK);
    ASSERT_TRUE(WaitForEnd());
    m_ended = false;
  }
}
