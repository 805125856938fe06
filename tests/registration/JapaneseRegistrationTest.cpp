// Runs with LANG=ja_JP.UTF-8 and nothing else set: the catalogue, the policy and the form are
// Japanese, and the registration post carries no language field.
#include <gtest/gtest.h>

#include "app/TextCatalogue.h"
#include "platform/ui/RtfReader.h"
#include "registration/PolicyDocuments.h"
#include "tests/registration/ChangeUserInfoFixture.h"

namespace test = koru::test;

// The catalogue language is checked first, so a run under another locale fails here at once
// instead of on every caption below.
TEST_F(ChangeUserInfoTest, JapaneseUserSeesTheJapanesePolicyAndFormAndSendsNoLanguageField) {
  ASSERT_EQ(GetCatalogueLanguage(), 0x0411);
  Start(Utf8ToWide(test::kUnregistered));
  HWND policy = script.WaitForDialog(IDD_AGREEMENT);
  ASSERT_TRUE(policy);
  const WindowState p = *script.State(policy);
  EXPECT_EQ(p.text, L"ユーザー登録につきまして");
  EXPECT_EQ(p.Child(IDOK)->text, L"同意する");
  EXPECT_EQ(p.Child(IDCANCEL)->text, L"同意しない");
  const std::wstring& shown = p.Child(IDC_POLICY_TEXT)->text;
  // The expected text is the plain text of the rich-text policy once its pieces are joined, so the
  // control must show the whole document and not just its start.
  const std::wstring expected = ReadRtf(test::JoinPieces(kPrivacyPolicyJapanese)).text;
  // A mismatch reports only the two lengths, not the whole policy text.
  EXPECT_TRUE(shown == expected) << "shown " << shown.size() << " of " << expected.size() << " characters";
  EXPECT_TRUE(shown.starts_with(L"プライバシーポリシー"));
  ASSERT_TRUE(script.Click(policy, IDOK));

  HWND form = script.WaitForDialog(IDD_REGISTRATION);
  ASSERT_TRUE(form);
  const WindowState f = *script.State(form);
  EXPECT_EQ(f.text, L"ユーザー登録");
  EXPECT_EQ(f.Child(IDOK)->text, L"送信");
  EXPECT_EQ(f.Child(IDC_STATIC)->text, L"  〒");
  EXPECT_EQ(f.Child(IDC_REG_DISTRIBUTOR_LABEL)->text, L"購入店名");
  const test::FormValues values = test::TypicalForm();
  ASSERT_TRUE(test::FillForm(script, form, values));
  ASSERT_TRUE(script.Click(form, IDOK));

  // The form answers a successful post with an information box; OK closes it before the test looks
  // at what the server received.
  const auto box = script.AnswerMessageBox(IDOK);
  EXPECT_EQ(box.text, L"メールを確認して認証を行ってください。");
  EXPECT_EQ(box.Icon(), static_cast<UINT>(MB_ICONINFORMATION));
  const auto posts = server->RequestsTo("/script/register.php");
  ASSERT_EQ(posts.size(), 1u);
  // The email field is the last one.
  EXPECT_EQ(posts[0].body, test::ExpectedBody(values, false));
  const auto stored = server->Registrations(test::kUnregistered);
  ASSERT_EQ(stored.size(), 1u);
  // With no language field in the body, the server stores the registration with langEn false, and
  // the name arrives as the same UTF-8 text that was typed.
  EXPECT_FALSE(stored[0].langEn);
  EXPECT_EQ(stored[0].Field("name"), WideToUtf8(L"山田 太郎"));
  EXPECT_TRUE(ExitEnds());
}
