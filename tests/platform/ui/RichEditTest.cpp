/*
 * Checks the RTF reader on the subset of RTF the program's documents use: Unicode escapes,
 * code-page bytes, skipped destinations and formatting runs. It then streams RTF into a rich edit
 * control through an EDITSTREAM callback that hands out text only in whole pieces. The streaming
 * test shows the control keeps calling the callback until one call places no bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/RtfReader.h"
#include "tests/platform/ui/TestResources.h"

using ui::script::ScriptRenderer;

TEST(RtfReader, ReadsTheSubsetOurDocumentsUse) {
  struct Case { const char* rtf; const wchar_t* text; };
  const Case cases[] = {
      {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}Hello\par World})", L"Hello\nWorld"},
      {R"({\rtf1 a\tab b\line c})", L"a\tb\nc"},
      {R"({\rtf1\uc1 \u12354?\u12356?})", L"\u3042\u3044"},
      {R"({\rtf1\uc0 \u-3913 x})", L"\uF0B7x"},
      {R"({\rtf1 caf\'e9 \'93q\'94})", L"caf\u00e9 \u201cq\u201d"},
      {R"({\rtf1 \{braces\} and \\ backslash})", L"{braces} and \\ backslash"},
      {R"({\rtf1 {\*\generator Writer;}body})", L"body"},
      {R"({\rtf1 unclosed {\b group)", L"unclosed group"},
      {R"({\rtf1 line
break})", L"linebreak"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadRtf(c.rtf).text, c.text) << c.rtf;
}

// \uN gives UTF-16 code units, as RTF writers emit characters beyond U+FFFF; a wide character here
// holds one code point, so a pair becomes one character and a lone half never reaches the text.
TEST(RtfReader, JoinsSurrogatePairsOfUnicodeEscapes) {
  struct Case { const char* rtf; const wchar_t* text; };
  // -10179 and -8704 plus 65536 are the high and low surrogate halves. A half with no partner
  // becomes U+FFFD, as in the cases with text between the halves, a doubled high half, or a high
  // half at the end.
  const Case cases[] = {
      {R"({\rtf1\uc1 \u-10179?\u-8704? smile})", L"\U0001F600 smile"},
      {R"({\rtf1\uc0 \u55357\u56832})", L"\U0001F600"},
      {R"({\rtf1\uc1 a\u-10179?b\u-8704?c})", L"a\uFFFDb\uFFFDc"},
      {R"({\rtf1\uc1 \u-10179?\u-10179?\u-8704?})", L"\uFFFD\U0001F600"},
      {R"({\rtf1\uc0 end\u55357})", L"end\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadRtf(c.rtf).text, c.text) << c.rtf;
}

TEST(RtfReader, KeepsFormattingRuns) {
  RichText rich = ReadRtf(R"({\rtf1 plain {\b bold \i both}\ul under\ulnone  \fs32 big})");
  ASSERT_EQ(rich.text, L"plain bold bothunder big");
  auto runAt = [&](size_t index) {
    for (const auto& r : rich.runs)
      if (index >= r.start && index < r.start + r.length) return r;
    return RichTextRun{};
  };
  EXPECT_FALSE(runAt(0).bold);
  EXPECT_TRUE(runAt(6).bold);
  EXPECT_FALSE(runAt(6).italic);
  EXPECT_TRUE(runAt(11).bold && runAt(11).italic);
  EXPECT_TRUE(runAt(15).underline);
  EXPECT_FALSE(runAt(15).bold);
  EXPECT_EQ(runAt(21).halfPoints, 32);
}

namespace {

struct Pieces {
  std::vector<std::string> pieces;
  size_t next = 0;
  int calls = 0;
};

// Hands out whole pieces only, as many as fit.
DWORD PieceCallback(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* written) {
  auto* p = reinterpret_cast<Pieces*>(cookie);
  ++p->calls;
  *written = 0;
  // size - *written is the room left in the buffer. A piece larger than that waits for the next
  // call, and when nothing fits or no pieces remain, *written stays 0, which ends the stream.
  while (p->next < p->pieces.size() && static_cast<LONG>(p->pieces[p->next].size()) <= size - *written) {
    std::memcpy(buffer + *written, p->pieces[p->next].data(), p->pieces[p->next].size());
    *written += static_cast<LONG>(p->pieces[p->next].size());
    ++p->next;
  }
  return 0;
}

}  // namespace

TEST(RichEdit, StreamsInThroughTheCallbackUntilItPlacesNothing) {
  ScriptRenderer script;
  CDialog dlg(kTestDialogId);
  UiThread ui([&] { dlg.DoModal(); });
  HWND h = script.WaitForDialog(kTestDialogId);
  ASSERT_TRUE(h);
  Pieces p;
  p.pieces.push_back(R"({\rtf1\ansi )");
  for (int i = 0; i < 40; ++i) p.pieces.push_back(std::string(300, 'a' + i % 26) + "\\par ");
  p.pieces.push_back("}");
  EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&p), 0, &PieceCallback};
  long count = StreamInRichEdit(GetDlgItem(h, kIdRich), SF_RTF, es);
  // Each of the 40 paragraphs is 300 letters plus one character for \par, which gives 12040
  // characters, with the second paragraph beginning at index 301.
  EXPECT_EQ(count, 40 * 301);
  EXPECT_EQ(p.next, p.pieces.size());
  EXPECT_GT(p.calls, 2);  // more than one buffer's worth
  auto text = script.Control(h, kIdRich).text;
  EXPECT_EQ(text.substr(0, 3), L"aaa");
  EXPECT_EQ(text.substr(301, 3), L"bbb");
  script.Escape(h);
}
