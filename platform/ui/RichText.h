#pragma once
// A formatted text as the rich-edit control holds it after reading RTF: the plain characters and the
// runs of formatting over them. Paragraphs are separated by '\n' in the text.
#include <string>
#include <vector>

struct RichTextRun {
  std::size_t start = 0;   // index into RichText::text
  std::size_t length = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int halfPoints = 0;      // font size in half points; 0 = the control's default
};

struct RichText {
  std::wstring text;
  std::vector<RichTextRun> runs;
};
