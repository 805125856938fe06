#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/ui/RtfReader.h"
#include "registration/CAgreeDialog.h"
#include "registration/PolicyDocuments.h"
#include "tests/platform/ui/TestResources.h"
#include "tests/registration/RegistrationFixture.h"

using koru::test::JoinPieces;
using ui::script::ScriptRenderer;

namespace {

// What each call of the callback placed, from the start of the list until a call places nothing.
std::vector<std::string> StreamAll(const char* const* pieces, LONG bufferSize) {
  g_nPolicyStreamPos = 0;
  std::vector<std::string> calls;
  std::vector<unsigned char> buffer(static_cast<size_t>(bufferSize));
  for (int guard = 0; guard < 100000; ++guard) {
    LONG written = -1;
    EXPECT_EQ(StreamPolicyPieces(reinterpret_cast<DWORD_PTR>(pieces), buffer.data(), bufferSize, &written), 0u);
    calls.emplace_back(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(written));
    if (written == 0) break;
  }
  return calls;
}

// The offsets in the joined document at which one piece ends and the next begins.
std::set<size_t> PieceBoundaries(const char* const* pieces) {
  std::set<size_t> boundaries{0};
  size_t offset = 0;
  for (; *pieces; ++pieces) boundaries.insert(offset += std::string(*pieces).size());
  return boundaries;
}

}  // namespace

TEST(PolicyStream, HandsOutWholePiecesAndResumesWithThePieceThatDidNotFit) {
  const char* const pieces[] = {"{\\rtf1\\ansi ", "First", "", " paragraph\\par ", "", "",
                                "Second\\par ", "}", "", nullptr};
  const std::string document = JoinPieces(pieces);
  const std::set<size_t> boundaries = PieceBoundaries(pieces);
  // The longest piece has 15 bytes: that buffer takes one piece or two per call, larger ones more.
  for (LONG size : {15, 16, 26, 27, 40, 4096}) {
    SCOPED_TRACE(size);
    const std::vector<std::string> calls = StreamAll(pieces, size);
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls.back().empty());
    std::string received;
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
      EXPECT_FALSE(calls[i].empty()) << "call " << i << " ended the stream early";
      received += calls[i];
      EXPECT_TRUE(boundaries.count(received.size())) << "call " << i << " split a piece";
    }
    EXPECT_EQ(received, document);
  }
  // Once at the end, every further call places nothing.
  LONG written = -1;
  unsigned char buffer[64];
  EXPECT_EQ(StreamPolicyPieces(reinterpret_cast<DWORD_PTR>(pieces), buffer, sizeof buffer, &written), 0u);
  EXPECT_EQ(written, 0);
}

TEST(PolicyStream, BuiltInDocumentsAreCompleteSevenBitRtfInSmallPieces) {
  struct Case {
    const char* const* pieces;
    const wchar_t* title;
  };
  for (const Case& c :
       {Case{kPrivacyPolicyEnglish, L"Privacy Policy"}, Case{kPrivacyPolicyJapanese, L"プライバシーポリシー"}}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.title)));
    for (const char* const* p = c.pieces; *p; ++p) {
      const std::string piece = *p;
      EXPECT_LE(piece.size(), kMaxPolicyPieceBytes);
      for (unsigned char byte : piece) ASSERT_TRUE(byte >= 0x09 && byte < 0x80) << piece;
    }
    const std::string document = JoinPieces(c.pieces);
    EXPECT_TRUE(document.starts_with("{\\rtf1"));
    EXPECT_TRUE(document.ends_with("}"));
    // The control's own buffer delivers the document byte for byte.
    std::string received;
    for (const auto& call : StreamAll(c.pieces, CRichEditCtrl::kStreamBufferSize)) received += call;
    EXPECT_EQ(received, document);
    // Read as RTF it is text, with no escape left over.
    const std::wstring text = ReadRtf(document).text;
    EXPECT_TRUE(text.starts_with(c.title));
    EXPECT_EQ(text.find(L'\\'), std::wstring::npos);
    EXPECT_EQ(text.find(L'?'), std::wstring::npos);
    EXPECT_GT(text.size(), 2000u);
  }
  // The Japanese text arrives as the characters it was written in.
  EXPECT_NE(ReadRtf(JoinPieces(kPrivacyPolicyJapanese)).text.find(L"シリアル番号"), std::wstring::npos);
}

TEST(PolicyStream, OnlyJapaneseItselfSelectsTheJapaneseDocument) {
  EXPECT_EQ(PolicyPiecesFor(0x0411), kPrivacyPolicyJapanese);
  for (LANGID other : {0x0409, 0x0011, 0x0809, 0x0804, 0x0000, 0x0412})
    EXPECT_EQ(PolicyPiecesFor(other), kPrivacyPolicyEnglish) << other;
}

TEST(AgreeDialog, EveryShowingStreamsTheWholeDocumentAndOnlyAcceptReturnsOk) {
  ASSERT_TRUE(koru::test::RegisterRichEditOnce());
  ScriptRenderer script;
  const std::wstring expected = ReadRtf(JoinPieces(kPrivacyPolicyEnglish)).text;
  enum class Answer { Accept, Deny, Escape, CloseBox };
  struct Case {
    Answer answer;
    INT_PTR result;
  };
  // Shown four times in a row, each showing from the start of the document.
  for (const Case& c : {Case{Answer::Accept, IDOK}, Case{Answer::Deny, IDCANCEL}, Case{Answer::Escape, IDCANCEL},
                        Case{Answer::CloseBox, IDCANCEL}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    INT_PTR result = 0;
    UiThread ui([&] {
      CAgreeDialog dlg;
      result = dlg.DoModal();
    });
    HWND h = script.WaitForDialog(IDD_AGREEMENT);
    ASSERT_TRUE(h);
    const WindowState s = *script.State(h);
    EXPECT_EQ(s.text, L"Privacy policy");
    EXPECT_EQ(s.Child(IDOK)->text, L"Accept");
    EXPECT_EQ(s.Child(IDCANCEL)->text, L"Deny");
    const WindowState* policy = s.Child(IDC_POLICY_TEXT);
    EXPECT_TRUE(policy->text == expected)
        << "shown " << policy->text.size() << " of " << expected.size() << " characters";
    EXPECT_TRUE(policy->wrapLines);
    EXPECT_FALSE(policy->rich.runs.empty());
    EXPECT_TRUE(policy->rich.runs.front().bold);  // the heading
    switch (c.answer) {
      case Answer::Accept: ASSERT_TRUE(script.Click(h, IDOK)); break;
      case Answer::Deny: ASSERT_TRUE(script.Click(h, IDCANCEL)); break;
      case Answer::Escape: ASSERT_TRUE(script.Escape(h)); break;
      case Answer::CloseBox: ASSERT_TRUE(script.Close(h)); break;
    }
    ui.Join();
    EXPECT_EQ(result, c.result);
  }
}
