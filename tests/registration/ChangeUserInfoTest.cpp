/*
 * Drives the main window's change of user information, step by step as a user takes it, against
 * the fixture's test server. The steps are the credentials, the agreement dialog, update.php's
 * verdict, an optional question, and the registration form posted to register.php. Each test
 * checks the text, icon and buttons of the message box the user sees, together with the requests
 * that reached the server and what it stored. All steps run in the fixture's one main window,
 * whose state carries over between cases. Most tests end with ExitEnds, which requires the flow to
 * be back in the main window's loop with nothing open.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/registration/ChangeUserInfoFixture.h"

using koru::server::DeclaredReply;
using koru::server::RegistrationState;
namespace test = koru::test;

namespace {

// The serials in test are UTF-8, and the script types wide strings.
std::wstring Wide(const char* text) { return Utf8ToWide(text); }

}  // namespace

TEST_F(ChangeUserInfoTest, MissingCredentialsAreReportedBeforeThePolicyIsShown) {
  // There are three cases: no serial, no password, and neither.
  for (auto [serial, password] : {std::pair{L"", L"demo"}, std::pair{L"1001", L""}, std::pair{L"", L""}}) {
    Start(serial, password);
    // The box comes first; had the policy been shown, it would be waiting for an answer instead.
    const auto box = script.AnswerMessageBox(IDOK);
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, L"Need User ID and Password");
    // 0 means the box carries no icon flag.
    EXPECT_EQ(box.Icon(), 0u);
  }
  EXPECT_TRUE(ExitEnds());
  EXPECT_TRUE(server->Requests().empty());
}

TEST_F(ChangeUserInfoTest, DenyingThePolicyShowsText45AndSendsNothing) {
  Start(Wide(test::kUnregistered));
  HWND policy = script.WaitForDialog(IDD_AGREEMENT);
  ASSERT_TRUE(policy);
  ASSERT_TRUE(script.Click(policy, IDCANCEL));
  const auto box = script.AnswerMessageBox(IDOK);
  EXPECT_EQ(box.text, L"Could not complete user registration");
  EXPECT_EQ(box.Icon(), static_cast<UINT>(MB_ICONWARNING));
  // The log stays empty because denying the policy comes before any connection.
  EXPECT_EQ(script.Control(Window(), IDC_STATUS_LOG).text, L"");
  EXPECT_TRUE(ExitEnds());
  EXPECT_TRUE(server->Requests().empty());
}

TEST_F(ChangeUserInfoTest, EachReplyThatLeadsNowhereGetsItsOwnMessage) {
  struct Case {
    const char* what;
    const char* serial;
    const wchar_t* password;
    // With nullopt, no reply is declared and the server judges by itself; the wrong-password case
    // relies on that.
    std::optional<DeclaredReply> reply;  // instead of the server's own verdict
    const wchar_t* text;
    UINT icon;
  };
  const wchar_t* const kInvalid = L"Invalid Response from server";
  const Case cases[] = {
      {"wrong password (I)", test::kRegistered, L"wrong", std::nullopt, L"Incorrect serial number or password", 0},
      {"client update to https", test::kRegistered, L"demo",
       DeclaredReply::Bytes("Client Update: https://example.net/k"), kInvalid, 0},
      {"C with another text", test::kRegistered, L"demo", DeclaredReply::Bytes("Client update needed"), kInvalid, 0},
      {"unknown letter", test::kRegistered, L"demo", DeclaredReply::Bytes("X-ray"), kInvalid, MB_ICONWARNING},
      {"error page", test::kRegistered, L"demo", DeclaredReply::ErrorPage(502, "<html>Bad Gateway</html>"), kInvalid,
       MB_ICONWARNING},
      {"one byte U", test::kRegistered, L"demo", DeclaredReply::Bytes("U"), kInvalid, 0},
      {"one byte C", test::kRegistered, L"demo", DeclaredReply::Bytes("C"), kInvalid, 0},
      {"empty reply", test::kRegistered, L"demo", DeclaredReply::Bytes(""), kInvalid, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the declared replies keeps one case's reply from answering the next case.
    server->ClearDeclaredReplies();
    if (c.reply) server->Declare("/script/update.php", *c.reply);
    StartAndAccept(Wide(c.serial), c.password);
    const auto box = script.AnswerMessageBox(IDOK);
    ASSERT_TRUE(box.hwnd);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.Icon(), c.icon);
    EXPECT_EQ(box.Buttons(), static_cast<UINT>(MB_OK));
  }
  // A newer client on the server: the user is sent to the update first; nothing is downloaded.
  server->ClearDeclaredReplies();
  // 311 is newer than the client version 310 that the requests carry, so the server reports a
  // newer client.
  server.Data().SetClient(311, "MZ new client");
  StartAndAccept(Wide(test::kRegistered));
  const auto box = script.AnswerMessageBox(IDOK);
  EXPECT_EQ(box.text, L"An application update is needed. Please click on \"Update\" button first");
  EXPECT_EQ(box.Icon(), 0u);
  EXPECT_TRUE(ExitEnds());

  EXPECT_TRUE(server->RequestsTo("/script/register.php").empty());
  // There are eight cases plus the newer-client run, so update.php sees nine requests, and nothing
  // else reaches the server.
  EXPECT_EQ(server->RequestsTo("/script/update.php").size(), std::size(cases) + 1);
  EXPECT_EQ(server->Requests().size(), std::size(cases) + 1);
  // None of the replies, including the newer client, wrote anything to the card.
  EXPECT_TRUE(std::filesystem::is_empty(card.path()));  // nothing was written to the card
}

TEST_F(ChangeUserInfoTest, UnreachableServerShowsText41) {
  // The server is stopped before Start, so the very first connection fails.
  server->Stop();
  StartAndAccept(Wide(test::kUnregistered));
  const auto box = script.AnswerMessageBox(IDOK);
  EXPECT_EQ(box.text, L"Cannot connect to server");
  EXPECT_EQ(box.Icon(), 0u);
  // The status log was set before the request.
  EXPECT_EQ(script.Control(Window(), IDC_STATUS_LOG).text, L"Connecting to server.. \r\n");
}

TEST_F(ChangeUserInfoTest, UnregisteredPendingOrRegisteredUsersReachTheFormAndAreRegistered) {
  struct Case {
    const char* serial;
    bool news;
    bool asked;  // a pending registration asks first
  };
  // The pending serial is the only one asked again first. The news flag differs per case so that
  // the notify field is checked both ways.
  for (const Case& c : {Case{test::kUnregistered, false, false}, Case{test::kPending, true, true},
                        Case{test::kRegistered, true, false}}) {
    SCOPED_TRACE(c.serial);
    // Requests are cleared so that each case counts exactly its own two requests.
    server->ClearRequests();
    const bool checked = script.Control(Window(), IDC_NOTIFY).check == BST_CHECKED;
    // The checkbox keeps its state from the previous case, so it is clicked only when it differs
    // from what this case wants.
    if (checked != c.news) {
      ASSERT_TRUE(script.Click(Window(), IDC_NOTIFY));
    }
    StartAndAccept(Wide(c.serial));
    if (c.asked) {
      const auto question = script.AnswerMessageBox(IDYES);
      EXPECT_EQ(question.text,
                L"A confirmation email was sent to your address, but you have not confirmed yet. Do you want to "
                L"try registration again?");
      EXPECT_EQ(question.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    }
    SubmitForm();
    const auto box = script.AnswerMessageBox(IDOK);
    EXPECT_EQ(box.text, L"Please check your email for confirmation message and try again");
    EXPECT_EQ(box.Icon(), static_cast<UINT>(MB_ICONINFORMATION));

    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/script/update.php");
    // For example, a serial with news expects
    // "serial=<serial>&pwd=demo&notify=1&clientversion=310", where <serial> is that case's serial.
    EXPECT_EQ(requests[0].body, std::string("serial=") + c.serial + "&pwd=demo" + (c.news ? "&notify=1" : "") +
                                    "&clientversion=310");
    // The form posted on the flow's own client, which carries the session of the update request.
    EXPECT_EQ(requests[1].path, "/script/register.php");
    EXPECT_EQ(requests[1].status, 200);
    EXPECT_EQ(requests[1].body, test::ExpectedBody(test::TypicalForm(), true));
    const auto stored = server->Registrations(c.serial);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].Field("name"), WideToUtf8(L"山田 太郎"));
    // Whatever the starting state, a submitted form leaves the serial Pending.
    EXPECT_EQ(server->RegistrationStateOf(c.serial), RegistrationState::Pending);
  }
  // After three runs the log holds a single line, so each run replaces the log rather than
  // appending to it.
  EXPECT_EQ(script.Control(Window(), IDC_STATUS_LOG).text, L"Connecting to server.. \r\n");
  EXPECT_TRUE(ExitEnds());
}

TEST_F(ChangeUserInfoTest, PendingRegistrationAnsweredNoEndsWithoutAnotherMessage) {
  StartAndAccept(Wide(test::kPending));
  const auto question = script.AnswerMessageBox(IDNO);
  ASSERT_TRUE(question.hwnd);
  EXPECT_EQ(question.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_TRUE(ExitEnds());
  // Only the update.php request was made; answering No posts nothing further.
  EXPECT_EQ(server->Requests().size(), 1u);
}

TEST_F(ChangeUserInfoTest, AFormThatWasCancelledOrNotAcceptedIsReported) {
  const wchar_t* const kNotSent =
      L"User registration cannot be completed, please check your internet connection and try again";
  struct Case {
    const char* what;
    std::optional<DeclaredReply> reply;  // of register.php; none: the form is cancelled
    const wchar_t* text;
    UINT icon;
  };
  // Cancelling the form gets its own error box. Every declared reply here, including one whose
  // connection is dropped, gets kNotSent with a warning icon.
  const Case cases[] = {
      {"cancelled", std::nullopt, L"User registration is required before software update", MB_ICONERROR},
      {"\"Done\"", DeclaredReply::Bytes("Done"), kNotSent, MB_ICONWARNING},
      {"\" Done\" and a line end", DeclaredReply::Bytes(" Done\r\n"), kNotSent, MB_ICONWARNING},
      {"\" done\"", DeclaredReply::Bytes(" done"), kNotSent, MB_ICONWARNING},
      {"broken off", DeclaredReply::DroppedAfter(" Done", 1), kNotSent, MB_ICONWARNING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server->ClearDeclaredReplies();
    StartAndAccept(Wide(test::kUnregistered));
    if (c.reply) {
      // The reply is declared for register.php only, so update.php still answers by itself and the
      // form opens.
      server->Declare("/script/register.php", *c.reply);
      SubmitForm();
    } else {
      HWND form = script.WaitForDialog(IDD_REGISTRATION);
      ASSERT_TRUE(form);
      ASSERT_TRUE(script.Click(form, IDCANCEL));
    }
    const auto box = script.AnswerMessageBox(IDOK);
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.Icon(), c.icon);
  }
  // The server goes away while the user fills in the form.
  StartAndAccept(Wide(test::kUnregistered));
  HWND form = script.WaitForDialog(IDD_REGISTRATION);
  ASSERT_TRUE(form);
  // The server stops after update.php has answered, so only the form's post fails.
  server->Stop();
  ASSERT_TRUE(test::FillForm(script, form, test::TypicalForm()));
  ASSERT_TRUE(script.Click(form, IDOK));
  const auto box = script.AnswerMessageBox(IDOK);
  EXPECT_EQ(box.text, kNotSent);
  EXPECT_EQ(box.Icon(), static_cast<UINT>(MB_ICONWARNING));
  EXPECT_TRUE(ExitEnds());
  // None of the attempts in this test stored a registration.
  EXPECT_TRUE(server->Registrations(test::kUnregistered).empty());
}
