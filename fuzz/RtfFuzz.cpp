// The RTF reader behind the rich-edit control: ReadRtf over any bytes.
//
// Beyond "no crash": the runs cover exactly the text, in order, without gaps or overlap, none empty;
// neighbouring runs differ in their look (a run is as long as its look lasts); font sizes stay in the
// range the reader accepts; every character of the text is a Unicode scalar value, as a wide string on
// this platform holds one code point per wchar_t.
#include <cstdio>

#include "fuzz/FuzzSupport.h"
#include "platform/ui/RtfReader.h"

namespace {

bool SameLook(const RichTextRun& a, const RichTextRun& b) {
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.halfPoints == b.halfPoints;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const RichText rich = ReadRtf(koru::fuzz::AsText(data, size));
  std::size_t covered = 0;
  for (std::size_t i = 0; i < rich.runs.size(); ++i) {
    const RichTextRun& run = rich.runs[i];
    const std::string where = "run " + std::to_string(i);
    FUZZ_CHECK(run.start == covered, where + " starts at " + std::to_string(run.start) + ", not at " + std::to_string(covered));
    FUZZ_CHECK(run.length > 0, where + " is empty");
    FUZZ_CHECK(run.halfPoints >= 0 && run.halfPoints < 4000, where + " has size " + std::to_string(run.halfPoints));
    if (i > 0) FUZZ_CHECK(!SameLook(rich.runs[i - 1], run), where + " looks like the run before it");
    covered += run.length;
  }
  FUZZ_CHECK(covered == rich.text.size(),
             "runs cover " + std::to_string(covered) + " of " + std::to_string(rich.text.size()) + " characters");
  for (std::size_t i = 0; i < rich.text.size(); ++i) {
    const auto c = static_cast<std::uint32_t>(rich.text[i]);
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", c);
    FUZZ_CHECK(c < 0x110000 && (c < 0xD800 || c > 0xDFFF),
               "character " + std::to_string(i) + " is " + code + ", no Unicode scalar value");
  }
  return 0;
}
