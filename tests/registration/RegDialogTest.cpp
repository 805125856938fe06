/*
 * Drives the registration form CRegDialog on its own UI thread against a local test server, and
 * checks its captions, field limits, the hex-encoded body it posts, the value it writes into the
 * caller's result slot, and how it refuses. Each test first logs a client in through the update
 * request so that register.php knows the session. RunForm then shows the dialog modally, waits for
 * its window, lets a lambda act as the user, and joins the thread before returning DoModal's
 * result. The slot starts at kNoResult so that an untouched slot can be told from one the form
 * wrote. Declared server replies steer what the form reads back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "net/CHttpClient.h"
#include "registration/CRegDialog.h"
#include "tests/platform/ui/TestResources.h"
#include "tests/registration/RegistrationFixture.h"
#include "update/UpdateExchange.h"

using koru::server::DeclaredReply;
using ui::script::ScriptRenderer;

namespace koru::test {
namespace {

constexpr int kNoResult = 99;  // in the slot before the form runs, to see whether it was written

class RegDialogTest : public ::testing::Test {
 protected:
  // Logs the client in as the update request does, so that register.php knows the session.
  void LogIn(CHttpClient& client, const char* serial = kUnregistered) {
    // Defaults to the unregistered user with the password every test user shares.
    ASSERT_EQ(SendUpdateRequest(client, BuildUpdateRequest(Utf8ToWide(serial), L"demo", false, false)), 0);
  }

  // Shows the form on a UI thread with these pointers, lets act play the user, and returns what
  // DoModal returned.
  template <class Act>
  INT_PTR RunForm(CHttpClient* client, int* slot, Act act) {
    // result is written on the UI thread and read only after Join, so capturing it by reference is
    // valid for the whole call.
    INT_PTR result = 0;
    UiThread ui([&] {
      CRegDialog form;
      // Both pointers are set before DoModal; passing nullptr for either makes OK only check the
      // fields, as a later test shows.
      form.m_pClient = client;
      form.m_pResult = slot;
      result = form.DoModal();
    });
    HWND h = script.WaitForDialog(IDD_REGISTRATION);
    EXPECT_TRUE(h);
    // act runs only if the dialog window appeared; the EXPECT above records the failure otherwise.
    if (h) act(h);
    // Joining first makes sure DoModal has returned and any write to the slot has finished before
    // result is returned.
    ui.Join();
    return result;
  }

  std::vector<server::RecordedRequest> Registrations() { return server->RequestsTo("/script/register.php"); }

  TestServer server;
  ScriptRenderer script;
};

TEST_F(RegDialogTest, ShowsCatalogueCaptionsAndLimitsEachFieldToItsOwnLength) {
  // No client and no slot are given, because this test only reads the dialog and then cancels it.
  const INT_PTR result = RunForm(nullptr, nullptr, [&](HWND h) {
    const WindowState s = *script.State(h);
    EXPECT_EQ(s.text, L"User registration");
    const std::pair<int, const wchar_t*> captions[] = {
        {IDOK, L"OK"}, {IDCANCEL, L"Cancel"}, {IDC_REG_NAME_LABEL, L"Name"}, {IDC_REG_COMPANY_LABEL, L"Company"},
        {IDC_REG_ADDRESS_LABEL, L"Address"}, {IDC_REG_PHONE_LABEL, L"Phone"}, {IDC_REG_FAX_LABEL, L"Fax"},
        {IDC_REG_EMAIL_LABEL, L"Email"}, {IDC_REG_DISTRIBUTOR_LABEL, L"Distributor"}, {IDC_STATIC, L"P.C."}};
    for (auto [id, caption] : captions) EXPECT_EQ(s.Child(id)->text, caption) << id;
    const std::pair<int, int> limits[] = {{IDC_REG_NAME, 32},    {IDC_REG_COMPANY, 32}, {IDC_REG_ADDRESS1, 32},
                                          {IDC_REG_ADDRESS2, 32}, {IDC_REG_PHONE, 20},   {IDC_REG_FAX, 20},
                                          {IDC_REG_EMAIL, 255},  {IDC_REG_ZIP, 7},      {IDC_REG_DISTRIBUTOR, 32}};
    // Each field must also start empty.
    for (auto [id, limit] : limits) {
      EXPECT_EQ(s.Child(id)->textLimit, limit) << id;
      EXPECT_EQ(s.Child(id)->text, L"") << id;
    }
    script.Click(h, IDCANCEL);
  });
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(RegDialogTest, PostsTheNineFieldsAsHexWithTheirZeroByteAndTheServerStoresThem) {
  // Every field at its own limit, a Japanese name, characters that a form body would otherwise
  // split on, and an empty postal code.
  FormValues values = TypicalForm();
  // Indexes follow TypicalForm's order: 0 name, 1 company, 2 distributor, 3 postal code, 4 and 5
  // address lines, 6 phone, 7 fax, 8 email.
  values[0].value.clear();
  for (int i = 0; i < 8; ++i) values[0].value += L"山田太郎";  // 32 characters, 96 UTF-8 bytes
  // The ampersand, equals sign and slash would break a form body if they were sent raw; hex
  // encoding keeps the field whole.
  values[1].value = L"Koru & Sons = Ltd / Parts Trade.";    // 32
  values[2].value = std::wstring(32, L'd');
  values[3].value = L"";
  values[4].value = std::wstring(32, L'a');
  values[5].value = std::wstring(32, L'b');
  values[6].value = std::wstring(20, L'6');
  values[7].value = std::wstring(20, L'7');
  // 243 + 12 = 255 characters, the email limit.
  values[8].value = std::wstring(243, L'e') + L"@example.com";  // 255
  CHttpClient client;
  LogIn(client);
  int slot = kNoResult;
  const INT_PTR result = RunForm(&client, &slot, [&](HWND h) {
    ASSERT_TRUE(FillForm(script, h, values));
    // Reading each control back shows that no value at its maximum length was clipped before the
    // post.
    for (const auto& field : values) ASSERT_EQ(script.Control(h, field.controlId).text, field.value);
    script.Click(h, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  // 0 is what the form writes when the real endpoint answers " Done".
  EXPECT_EQ(slot, 0);
  const auto posts = Registrations();
  ASSERT_EQ(posts.size(), 1u);
  // In this run the form appends lang=en, so ExpectedBody is asked for it, and the stored record
  // has langEn true.
  EXPECT_EQ(posts[0].body, ExpectedBody(values, true));
  EXPECT_EQ(posts[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(posts[0].status, 200);
  const auto stored = server->Registrations(kUnregistered);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].langEn);
  // The server decoded every hex field back to the same UTF-8 text, including the 96-byte name.
  for (const auto& field : values) EXPECT_EQ(stored[0].Field(field.key), WideToUtf8(field.value)) << field.key;
}

TEST_F(RegDialogTest, ResultSlotTellsTheServersAnswerApart) {
  struct Case {
    const char* what;
    DeclaredReply reply;
    int slot;
  };
  // Worked through the cases: only a reply of exactly the five bytes " Done" gives 0; a reply of
  // any other length gives -2 (4, 7, 0 bytes or an error page); five bytes that differ give -3; a
  // broken transfer gives -1. The status is ignored, so " Done" with 503 still gives 0.
  const Case cases[] = {
      {"exactly \" Done\"", DeclaredReply::Bytes(" Done"), 0},
      {"without the leading space", DeclaredReply::Bytes("Done"), -2},
      {"with a line end", DeclaredReply::Bytes(" Done\r\n"), -2},
      {"in lower case", DeclaredReply::Bytes(" done"), -3},
      {"five other bytes", DeclaredReply::Bytes("Error"), -3},
      {"only the last byte differs", DeclaredReply::Bytes(" Don."), -3},
      {"an empty reply", DeclaredReply::Bytes(""), -2},
      {"an error page", DeclaredReply::ErrorPage(500, "<html>Internal Server Error</html>"), -2},
      {"a 5-byte error page", DeclaredReply::Bytes(" Done", 503), 0},  // the status is not examined
      {"a transfer that breaks off", DeclaredReply::DroppedAfter(" Done", 2), -1},
  };
  CHttpClient client;
  LogIn(client);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declarations persist until cleared, so the previous case's reply is removed before this one
    // is declared.
    server->ClearDeclaredReplies();
    server->Declare("/script/register.php", c.reply);
    int slot = kNoResult;
    const INT_PTR result = RunForm(&client, &slot, [&](HWND h) {
      ASSERT_TRUE(FillForm(script, h, TypicalForm()));
      script.Click(h, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(slot, c.slot);
  }
  // Every case, even the dropped transfer, reached the server once: ten recorded posts.
  EXPECT_EQ(Registrations().size(), std::size(cases));
}

TEST_F(RegDialogTest, UnreachableServerGivesMinusOneAndTheFormStillCloses) {
  CHttpClient client;
  LogIn(client);
  int slot = kNoResult;
  const INT_PTR result = RunForm(&client, &slot, [&](HWND h) {
    ASSERT_TRUE(FillForm(script, h, TypicalForm()));
    // Stopping the server after filling but before OK leaves the post unable to connect; the form
    // writes -1, as for a broken transfer, and still closes with IDOK.
    server->Stop();
    script.Click(h, IDOK);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(slot, -1);
}

TEST_F(RegDialogTest, EveryFieldButThePostalCodeMustBeFilledBeforeAnythingIsSent) {
  CHttpClient client;
  LogIn(client);
  const FormValues values = TypicalForm();
  int slot = kNoResult;
  const INT_PTR result = RunForm(&client, &slot, [&](HWND h) {
    ASSERT_TRUE(FillForm(script, h, values));
    // The postal code stays empty throughout, showing it is the one optional field.
    ASSERT_TRUE(script.Type(h, IDC_REG_ZIP, L""));
    for (const auto& field : values) {
      if (field.controlId == IDC_REG_ZIP) continue;
      SCOPED_TRACE(field.key);
      ASSERT_TRUE(script.Type(h, field.controlId, L""));
      // Refused as often as OK is pressed, with a plain box, and the form stays open.
      for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(script.Click(h, IDOK));
        const auto box = script.AnswerMessageBox(IDOK);
        ASSERT_TRUE(box.hwnd);
        EXPECT_EQ(box.text, L"Please fill all the fields");
        EXPECT_EQ(box.Icon(), 0u);
        EXPECT_EQ(box.Buttons(), static_cast<UINT>(MB_OK));
      }
      EXPECT_TRUE(script.State(h).has_value());
      // The field is restored before the next is emptied, so exactly one required field is empty
      // in each round.
      ASSERT_TRUE(script.Type(h, field.controlId, field.value));
    }
    EXPECT_TRUE(Registrations().empty());
    // No refusal wrote the slot.
    EXPECT_EQ(slot, kNoResult);
    // A field of blanks counts as filled.
    ASSERT_TRUE(script.Type(h, IDC_REG_FAX, L" "));
    ASSERT_TRUE(script.Click(h, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(slot, 0);
  const auto posts = Registrations();
  ASSERT_EQ(posts.size(), 1u);
  FormValues sent = values;
  // Index 3 is the postal code, left empty; index 7 is the fax, sent as a single blank.
  sent[3].value = L"";
  sent[7].value = L" ";
  EXPECT_EQ(posts[0].body, ExpectedBody(sent, true));
}

TEST_F(RegDialogTest, WithoutBothClientAndSlotOkOnlyChecksTheFields) {
  CHttpClient client;
  LogIn(client);
  int slot = kNoResult;
  // The pairs are client only, slot only, and neither; the same slot is shared across rounds and
  // must still hold kNoResult at the end.
  for (auto [withClient, withSlot] : {std::pair{true, false}, std::pair{false, true}, std::pair{false, false}}) {
    SCOPED_TRACE(testing::Message() << withClient << withSlot);
    const INT_PTR result = RunForm(withClient ? &client : nullptr, withSlot ? &slot : nullptr, [&](HWND h) {
      ASSERT_TRUE(FillForm(script, h, TypicalForm()));
      script.Click(h, IDOK);
    });
    EXPECT_EQ(result, IDOK);
  }
  EXPECT_EQ(slot, kNoResult);
  EXPECT_TRUE(Registrations().empty());
}

TEST_F(RegDialogTest, CancelSendsNothingAndLeavesTheSlot) {
  CHttpClient client;
  LogIn(client);
  enum class How { CancelButton, Escape, CloseBox };
  // Cancel button, Escape and the close box must all end the dialog with IDCANCEL.
  for (How how : {How::CancelButton, How::Escape, How::CloseBox}) {
    int slot = kNoResult;
    const INT_PTR result = RunForm(&client, &slot, [&](HWND h) {
      ASSERT_TRUE(FillForm(script, h, TypicalForm()));
      if (how == How::CancelButton) script.Click(h, IDCANCEL);
      if (how == How::Escape) script.Escape(h);
      if (how == How::CloseBox) script.Close(h);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(slot, kNoResult);
  }
  EXPECT_TRUE(Registrations().empty());
}

}  // namespace
}  // namespace koru::test
