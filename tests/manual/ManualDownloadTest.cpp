// "Download user manual" from the button to the opened file: the main window and the worker with the
// script renderer, against the reference server over loopback, on a temporary card. The file dialog
// and the message boxes are answered by the test; the desktop's "open" is watched through the
// platform's process launcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "manual/ManualDownload.h"
#include "net/ServerUrl.h"
#include "platform/os/ProcessLaunch.h"
#include "platform/os/TextConvert.h"
#include "server/DataFolderBuilder.h"
#include "server/DeclaredReply.h"
#include "server/ReferenceServer.h"
#include "tests/app/window/MainWindowFixture.h"
#include "tests/support/ScopedFileSizeLimit.h"

namespace {

namespace fs = std::filesystem;
using koru::server::DeclaredReply;

TEST(OfferedManualName, IsCutFromTheFourthLastByteBackToASlash) {
  // 150 bytes plus ".pdf" is well over the 99-character cap, so only leading 'n's survive.
  const std::string longName(150, 'n');
  struct Case {
    std::string url;
    std::wstring name;
  };
  // The last case is 97 'n's plus ".pdf", which is 101 characters; the cap keeps the first 99, so
  // the name ends in ".p". A multi-byte UTF-8 segment comes out as wide characters, not as single
  // bytes.
  const Case cases[] = {
      {"http://host/doc/manual_en.pdf", L"manual_en.pdf"},
      {"http://host/dir/", L"dir/"},         // the segment before the final '/', with it
      {"http://host/a/b", L"a/b"},           // a '/' among the last three bytes does not count
      {"http://host/ab", L"host/ab"},
      {"http://host/doc/manual_en.pdf\r\n", L"manual_en.pdf\r\n"},  // a line end stays part of it
      {"http://host/\xE5\x8F\x96\xE6\x89\xB1.pdf", L"\u53D6\u6271.pdf"},
      {"http://host/" + longName + ".pdf", std::wstring(99, L'n')},  // at most 99 characters
      {"http://host/" + std::string(97, 'n') + ".pdf", std::wstring(97, L'n') + L".p"},
  };
  // Each URL is wrapped in the reply prefix, because OfferedManualName takes the whole reply text
  // rather than a bare URL.
  for (const Case& c : cases) EXPECT_EQ(OfferedManualName("PDF AT: " + c.url), c.name) << c.url;
}

TEST(ManualReplyUrl, IsTheReplyAfterItsPrefixWhenThatNamesAnHttpUrl) {
  struct Case {
    std::string reply;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {"PDF AT: http://host/doc/manual_en.pdf", "http://host/doc/manual_en.pdf"},
      {"PDF AT: http://host/doc/manual_en.pdf\r\n", "http://host/doc/manual_en.pdf\r\n"},
      {"PDF AT: http://", "http://"},
      {"PDF AT: https://host/manual_en.pdf", std::nullopt},
      {"pdf at: http://host/manual_en.pdf", std::nullopt},
      {"PDF AT: http:/", std::nullopt},
      {"", std::nullopt},
      // A NUL would end the URL for the client while the name is cut from the reply's end.
      {std::string("PDF AT: http://host/a.pdf\0/other.pdf", 36), std::nullopt},
      {std::string("PDF AT: http://host/a.pdf\0", 26), std::nullopt},
  };
  // The NUL cases are built with an explicit length so the std::string keeps the NUL. A NUL
  // anywhere in the reply, even as its last byte, refuses the URL.
  for (const Case& c : cases) EXPECT_EQ(ManualReplyUrl(c.reply), c.url) << c.reply;
}

// The manual the reference server hands out: binary, and long enough to be counted in kibibytes.
std::string ManualBytes() {
  // The bytes after the header follow (i*7)&0xFF; because 7 is odd, every 256 steps cover every
  // byte value, zero included. One byte is added per step and the loop stops at exactly 300*1024
  // bytes, so the window's kibibyte count is 300.
  std::string pdf = "%PDF-1.4\n";
  for (int i = 0; pdf.size() < 300 * 1024; ++i) pdf += static_cast<char>((i * 7) & 0xFF);
  return pdf;
}

// Gives each test a loopback server with user "111", password "demo" and the manual stored as
// "manual_en.pdf". The client's base URL points at that server, and the process launcher is
// replaced by a recorder. Open, script and card come from MainWindowTest.
class ManualDownloadTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The data folder is filled before the server starts, so the user and the manual are in place
    // when the first request arrives.
    m_data.AddUser("111", "demo").SetManual(m_pdf, "manual_en.pdf");
    server.Start();
    SetServerBaseUrlForTesting(server.BaseUrl());
    // The launcher runs on whichever thread opens the file, so the list is filled under
    // m_launchMutex. Returning true reports the open as done without starting any program.
    SetProcessLauncherForTesting([this](const std::string& program, const std::vector<std::string>& args) {
      std::lock_guard lock(m_launchMutex);
      m_launches.push_back({program, args});
      return true;
    });
  }

  void TearDown() override {
    MainWindowTest::TearDown();
    // The recorder is removed only after the base teardown, so it stays installed while the window
    // is being shut down.
    SetProcessLauncherForTesting({});
  }

  // Opens the main window with the credentials typed in.
  HWND OpenWith(const std::wstring& serial, const std::wstring& password) {
    HWND h = Open();
    EXPECT_TRUE(h);
    EXPECT_TRUE(script.Type(h, IDC_SERIAL, serial));
    EXPECT_TRUE(script.Type(h, IDC_PASSWORD, password));
    return h;
  }

  // The worker has posted WM_TASK_DONE and the window has enabled its buttons again.
  bool WaitForIdle(HWND h) {
    return script.WaitUntil(h, [](const WindowState& s) { return BusySetEnabled(s, true); });
  }

  std::vector<std::pair<std::string, std::vector<std::string>>> Launches() {
    std::lock_guard lock(m_launchMutex);
    // Returns a copy taken under the lock, so a test can inspect it while the launcher might still
    // append.
    return m_launches;
  }

  // Every file below the card, for showing that nothing was written (no temporary file either).
  std::vector<std::string> CardFiles() const {
    // Paths are taken relative to the card and sorted, so comparisons do not depend on iteration
    // order. Folders appear in the list too, as "saved" does.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(card.path()))
      files.push_back(fs::relative(entry.path(), card.path()).string());
    std::sort(files.begin(), files.end());
    return files;
  }

  // Members are built in declaration order: the bytes, then the folder, then the builder under it,
  // then the server on the builder's root. Reordering them would hand the builder or the server a
  // path that does not exist yet.
  const std::string m_pdf = ManualBytes();
  koru::test::TempDir m_serverDir;
  koru::server::DataFolderBuilder m_data{m_serverDir.path() / "server"};
  koru::server::ReferenceServer server{m_data.Root()};

 private:
  // Guards m_launches, which the launcher lambda fills from another thread.
  std::mutex m_launchMutex;
  std::vector<std::pair<std::string, std::vector<std::string>>> m_launches;
};

TEST_F(ManualDownloadTest, MissingPasswordShowsText39WithoutARequest) {
  HWND h = OpenWith(L"111", L"");
  ASSERT_TRUE(script.Click(h, IDC_DOWNLOAD_MANUAL));
  auto box = script.WaitForMessageBox();
  ASSERT_TRUE(box.hwnd);
  EXPECT_EQ(box.text, L"Need User ID and Password");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
  // While the box is up the busy buttons stay disabled; the window goes idle only after OK.
  EXPECT_TRUE(BusySetEnabled(*script.State(h), false));
  script.Click(box.hwnd, IDOK);
  EXPECT_TRUE(WaitForIdle(h));
  // The missing password is caught before any request, so the server records nothing.
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ManualDownloadTest, ManualIsOfferedByItsNameSavedByteExactAndOpened) {
  HWND h = OpenWith(L"111", L"demo");
  // The chosen path lies inside this folder, so it has to exist before the dialog is answered.
  fs::create_directories(card.path() / "saved");
  ASSERT_TRUE(script.Click(h, IDC_DOWNLOAD_MANUAL));

  HWND dialog = script.WaitForFileDialog();
  ASSERT_TRUE(dialog);
  const WindowState asked = *script.State(dialog);
  EXPECT_TRUE(asked.saveDialog);
  EXPECT_EQ(asked.initialFileName, L"manual_en.pdf");
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0].description, L"PDF Document (*.pdf)");
  EXPECT_EQ(asked.filters[0].pattern, L"*.pdf");
  // Meanwhile the window shows the download's status and its size in kibibytes.
  const std::wstring kib = std::to_wstring(m_pdf.size() / 1024);
  EXPECT_TRUE(script.WaitUntil(h, [&](const WindowState& s) {
    return s.Child(IDC_STATUS_LOG)->text == L"Downloading user manual..." &&
           s.Child(IDC_COUNT_LABEL)->text == kib + L"/" + kib + L" Files";
  }));
  EXPECT_TRUE(BusySetEnabled(*script.State(h), false));

  const fs::path chosen = card.path() / "saved" / "my manual.pdf";
  // The path contains a space and is handed to the dialog as a wide string converted from UTF-8.
  ASSERT_TRUE(script.AnswerFileDialog(dialog, Utf8ToWide(chosen.string())));
  ASSERT_TRUE(WaitForIdle(h));

  EXPECT_EQ(card.Read("saved/my manual.pdf"), m_pdf);
  // Only the folder and the saved file exist, so no temporary file remains beside the saved one.
  EXPECT_EQ(CardFiles(), (std::vector<std::string>{"saved", "saved/my manual.pdf"}));
  const auto launches = Launches();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].first, "xdg-open");
  // The chosen full path is the only argument passed to "xdg-open".
  EXPECT_EQ(launches[0].second, std::vector<std::string>{chosen.string()});
  // The board is back at zero; the status text stays.
  EXPECT_EQ(g_progressBoard.done, 0);
  EXPECT_EQ(g_progressBoard.total, 0);
  EXPECT_EQ(script.Control(h, IDC_COUNT_LABEL).text, L"0/0 Files");
  EXPECT_EQ(script.Control(h, IDC_STATUS_LOG).text, L"Downloading user manual...");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/script/manual.php");
  // The credentials go out as a form body in exactly this order, unescaped.
  EXPECT_EQ(requests[0].body, "serial=111&pwd=demo");
  EXPECT_EQ(requests[1].method, "GET");
  // The GET uses the path from the server's own reply, which points at the stored manual.
  EXPECT_EQ(requests[1].path, "/manual/manual_en.pdf");
  EXPECT_EQ(requests[1].status, 200);
}

// A wrong password gets the same text as a malformed reply, while a connection that drops after
// three bytes gets a different one. In every case only the POST reaches the server, and nothing is
// opened.
TEST_F(ManualDownloadTest, ReplyWithoutAnHttpUrlShowsText42AndAFailedRequestText41) {
  HWND h = OpenWith(L"111", L"demo");
  const std::string base = server.BaseUrl();
  struct Case {
    const char* name;
    std::optional<DeclaredReply> reply;  // none: the server's own answer
    std::wstring password;
    std::wstring text;
  };
  const Case cases[] = {
      {"https URL", DeclaredReply::Bytes("PDF AT: https://127.0.0.1/manual/manual_en.pdf"), L"demo",
       L"Invalid Response from server"},
      {"prefix in other case", DeclaredReply::Bytes("pdf at: " + base + "/manual/manual_en.pdf"), L"demo",
       L"Invalid Response from server"},
      {"empty reply", DeclaredReply::Bytes(""), L"demo", L"Invalid Response from server"},
      {"the prefix alone, cut short", DeclaredReply::Bytes("PDF AT: http:/"), L"demo", L"Invalid Response from server"},
      {"a NUL inside the URL", DeclaredReply::Bytes("PDF AT: " + base + "/manual/manual_en.pdf" + std::string(1, '\0') + "/x.pdf"),
       L"demo", L"Invalid Response from server"},
      {"credentials refused", std::nullopt, L"wrong", L"Invalid Response from server"},
      {"connection dropped", DeclaredReply::DroppedAfter("PDF AT: " + base + "/manual/manual_en.pdf", 3), L"demo",
       L"Cannot connect to server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing both declared replies and recorded requests makes each case start from the server's
    // own answer and a request count of zero.
    server.ClearDeclaredReplies();
    server.ClearRequests();
    if (c.reply) server.Declare("/script/manual.php", *c.reply);
    // The password is retyped in every case, so the "wrong" case does not carry over into the
    // dropped-connection case.
    ASSERT_TRUE(script.Type(h, IDC_PASSWORD, c.password));
    ASSERT_TRUE(script.Click(h, IDC_DOWNLOAD_MANUAL));
    auto box = script.WaitForMessageBox();
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, c.text);
    script.Click(box.hwnd, IDOK);
    ASSERT_TRUE(WaitForIdle(h));
    EXPECT_TRUE(server.RequestsTo("/manual/manual_en.pdf").empty());
    // Exactly one request, the POST, reaches the server per case.
    EXPECT_EQ(server.Requests().size(), 1u);
  }
  EXPECT_TRUE(Launches().empty());
}

// Even when the dialog is cancelled, the PDF has already been fetched once and counted to "300/300
// Files". Cancelling then resets the board, shows no box, writes nothing and opens nothing.
TEST_F(ManualDownloadTest, OfferedNameComesFromTheUrlAndCancelWritesNothing) {
  HWND h = OpenWith(L"111", L"demo");
  const std::string base = server.BaseUrl();
  const std::string longName = std::string(150, 'n') + ".pdf";
  struct Case {
    std::string path;
    std::wstring offered;
  };
  const Case cases[] = {
      {"/doc/manual_en.pdf", L"manual_en.pdf"},
      {"/dir/", L"dir/"},
      {"/a/b", L"a/b"},
      {"/" + longName, std::wstring(99, L'n')},
  };
  const auto before = CardFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    server.ClearRequests();
    server.ClearDeclaredReplies();
    server.Declare("/script/manual.php", DeclaredReply::Bytes("PDF AT: " + base + c.path));
    // The PDF is declared at the case's own path, so the GET succeeds whatever name the URL ends
    // in.
    server.Declare(c.path, DeclaredReply::Bytes(m_pdf));
    ASSERT_TRUE(script.Click(h, IDC_DOWNLOAD_MANUAL));
    HWND dialog = script.WaitForFileDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(script.State(dialog)->initialFileName, c.offered);
    EXPECT_TRUE(script.WaitUntil(h, [](const WindowState& s) {
      return s.Child(IDC_COUNT_LABEL)->text == L"300/300 Files";
    }));
    ASSERT_TRUE(script.AnswerFileDialog(dialog, std::nullopt));  // Cancel
    ASSERT_TRUE(WaitForIdle(h));
    EXPECT_EQ(server.RequestsTo(c.path).size(), 1u);
    EXPECT_EQ(script.Control(h, IDC_COUNT_LABEL).text, L"0/0 Files");
    // A zero wait checks that no box is up at this moment, after the window has gone idle.
    EXPECT_TRUE(script.NoMessageBoxWithin(std::chrono::milliseconds(0)));
  }
  EXPECT_EQ(CardFiles(), before);
  EXPECT_TRUE(Launches().empty());
}

// Answering No to the overwrite prompt brings the dialog back for a second round and leaves the
// old file as it was. Answering Yes to the same path shows the same prompt, then replaces the file
// and opens it once. The prompt shows only the file name, not the whole path.
TEST_F(ManualDownloadTest, ExistingFileIsReplacedOnlyAfterThePrompt) {
  card.Write("manual_en.pdf", "old manual");
  HWND h = OpenWith(L"111", L"demo");
  ASSERT_TRUE(script.Click(h, IDC_DOWNLOAD_MANUAL));
  const std::wstring chosen = Utf8ToWide((card.path() / "manual_en.pdf").string());

  HWND dialog = script.WaitForFileDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(script.AnswerFileDialog(dialog, chosen));
  auto prompt = script.AnswerMessageBox(IDNO);
  EXPECT_EQ(prompt.text, L"manual_en.pdf already exists.\nDo you want to replace it?");
  // Declined: the dialog asks again and the old file is untouched.
  EXPECT_TRUE(script.WaitUntil(dialog, [](const WindowState& s) { return s.fileDialogRound == 1; }));
  EXPECT_EQ(card.Read("manual_en.pdf"), "old manual");

  ASSERT_TRUE(script.AnswerFileDialog(dialog, chosen));
  EXPECT_EQ(script.AnswerMessageBox(IDYES).text, prompt.text);
  ASSERT_TRUE(WaitForIdle(h));
  EXPECT_EQ(card.Read("manual_en.pdf"), m_pdf);
  // Only the replaced file is left, with no backup or temporary copy beside it.
  EXPECT_EQ(CardFiles(), std::vector<std::string>{"manual_en.pdf"});
  EXPECT_EQ(Launches().size(), 1u);
}

// The existing file must survive a write that fails part-way, and no temporary file may be left
// behind.
TEST_F(ManualDownloadTest, WriteThatFailsPartWayLeavesTheExistingFileAsItWas) {
  card.Write("manual_en.pdf", "old manual");
  HWND h = OpenWith(L"111", L"demo");
  ASSERT_TRUE(script.Click(h, IDC_DOWNLOAD_MANUAL));
  HWND dialog = script.WaitForFileDialog();
  ASSERT_TRUE(dialog);
  {
    // The limit lasts until the closing brace, so the card is read back with normal limits.
    koru::test::ScopedFileSizeLimit full(4096);  // the card fills up long before the manual's end
    ASSERT_TRUE(script.AnswerFileDialog(dialog, Utf8ToWide((card.path() / "manual_en.pdf").string())));
    // Replacing is confirmed, so the failure comes from the write itself and not from a declined
    // prompt.
    script.AnswerMessageBox(IDYES);  // replace it
    auto box = script.WaitForMessageBox();
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, L"File cannot be saved");
    script.Click(box.hwnd, IDOK);
    ASSERT_TRUE(WaitForIdle(h));
  }
  EXPECT_EQ(card.Read("manual_en.pdf"), "old manual");
  EXPECT_EQ(CardFiles(), std::vector<std::string>{"manual_en.pdf"});
  EXPECT_TRUE(Launches().empty());
}

// A 404 or 500 page, or a connection dropped after 1000 bytes, counts as a failed download and is
// never saved as the manual. A URL with a line end, or one over 499 bytes, is never sent at all.
// Every case shows the same text and leaves the card unchanged.
TEST_F(ManualDownloadTest, DownloadThatFailsShowsText53AndSavesNothing) {
  HWND h = OpenWith(L"111", L"demo");
  const std::string base = server.BaseUrl();
  struct Case {
    const char* name;
    std::string url;
    std::optional<DeclaredReply> reply;  // for the PDF's path
    bool requested;
  };
  const Case cases[] = {
      {"server's 404", base + "/manual/manual_en.pdf", DeclaredReply::ErrorPage(404, "<html>Not Found</html>"), true},
      {"server's 500", base + "/manual/manual_en.pdf", DeclaredReply::ErrorPage(500, "<html>Oops</html>"), true},
      {"connection dropped", base + "/manual/manual_en.pdf", DeclaredReply::DroppedAfter(m_pdf, 1000), true},
      // The line end stays part of the URL, which libcurl refuses to request.
      {"line end behind the URL", base + "/manual/manual_en.pdf\r\n", std::nullopt, false},
      // Longer than the client takes (499 bytes): refused, never cut.
      {"URL over 499 bytes", base + "/manual/" + std::string(500, 'x') + ".pdf", std::nullopt, false},
  };
  const auto before = CardFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearRequests();
    server.ClearDeclaredReplies();
    server.Declare("/script/manual.php", DeclaredReply::Bytes("PDF AT: " + c.url));
    // Without a declared reply, the server's own manual is served at that path.
    if (c.reply) server.Declare("/manual/manual_en.pdf", *c.reply);
    ASSERT_TRUE(script.Click(h, IDC_DOWNLOAD_MANUAL));
    auto box = script.WaitForMessageBox();
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, L"Error downloading data");
    script.Click(box.hwnd, IDOK);
    ASSERT_TRUE(WaitForIdle(h));
    // There are two requests when the GET went out, and only the POST when the client refused the
    // URL.
    EXPECT_EQ(server.Requests().size(), c.requested ? 2u : 1u);
  }
  EXPECT_EQ(CardFiles(), before);
  EXPECT_TRUE(Launches().empty());
}

// A path that runs through a regular file cannot be created. The save fails with its box, the
// board still returns to 0/0, and nothing new appears on the card.
TEST_F(ManualDownloadTest, FileThatCannotBeCreatedShowsText67AndTheBoardIsStillReset) {
  card.Write("not-a-folder", "a file");
  HWND h = OpenWith(L"111", L"demo");
  ASSERT_TRUE(script.Click(h, IDC_DOWNLOAD_MANUAL));
  HWND dialog = script.WaitForFileDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(script.AnswerFileDialog(dialog, Utf8ToWide((card.path() / "not-a-folder" / "manual.pdf").string())));
  auto box = script.WaitForMessageBox();
  ASSERT_TRUE(box.hwnd);
  EXPECT_EQ(box.text, L"File cannot be saved");
  script.Click(box.hwnd, IDOK);
  ASSERT_TRUE(WaitForIdle(h));
  EXPECT_EQ(script.Control(h, IDC_COUNT_LABEL).text, L"0/0 Files");
  EXPECT_EQ(CardFiles(), std::vector<std::string>{"not-a-folder"});
  EXPECT_TRUE(Launches().empty());
}

}  // namespace
