#include "platform/ui/RtfReader.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Windows-1252 characters 0x80-0x9F; the rest of the 8-bit range is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

struct Format {
  bool bold = false, italic = false, underline = false;
  int halfPoints = 0;
  int unicodeSkip = 1;  // \ucN: characters that stand in for each \uN
  bool skip = false;    // inside a destination without body text

  bool SameLook(const Format& o) const {
    return bold == o.bold && italic == o.italic && underline == o.underline && halfPoints == o.halfPoints;
  }
};

class Reader {
 public:
  explicit Reader(std::string_view rtf) : m_rtf(rtf) {}

  RichText Read() {
    std::vector<Format> stack;
    Format current;
    bool groupStart = false;
    while (m_pos < m_rtf.size()) {
      char ch = m_rtf[m_pos];
      if (ch == '{') {
        ++m_pos;
        stack.push_back(current);
        groupStart = true;
        continue;
      }
      if (ch == '}') {
        ++m_pos;
        if (!stack.empty()) {
          current = stack.back();
          stack.pop_back();
        }
        groupStart = false;
        continue;
      }
      if (ch == '\\') {
        ControlWord(current, groupStart);
        groupStart = false;
        continue;
      }
      groupStart = false;
      ++m_pos;
      if (ch == '\r' || ch == '\n') continue;  // line ends in RTF source carry no meaning
      if (m_pendingSkip > 0) {
        --m_pendingSkip;
        continue;
      }
      Emit(current, static_cast<unsigned char>(ch) < 0x80 ? static_cast<wchar_t>(ch) : Ansi(static_cast<unsigned char>(ch)));
    }
    FlushHighSurrogate();
    return std::move(m_out);
  }

 private:
  static wchar_t Ansi(unsigned char b) {
    return b >= 0x80 && b < 0xA0 ? static_cast<wchar_t>(kCp1252High[b - 0x80]) : static_cast<wchar_t>(b);
  }

  void Emit(const Format& f, wchar_t ch) {
    FlushHighSurrogate();
    Append(f, ch);
  }

  void Append(const Format& f, wchar_t ch) {
    if (f.skip) return;
    std::size_t at = m_out.text.size();
    m_out.text += ch;
    if (!m_out.runs.empty()) {
      RichTextRun& last = m_out.runs.back();
      Format lastLook{last.bold, last.italic, last.underline, last.halfPoints};
      if (last.start + last.length == at && lastLook.SameLook(f)) {
        ++last.length;
        return;
      }
    }
    m_out.runs.push_back({at, 1, f.bold, f.italic, f.underline, f.halfPoints});
  }

  void ControlWord(Format& f, bool groupStart) {
    ++m_pos;  // the backslash
    if (m_pos >= m_rtf.size()) return;
    char ch = m_rtf[m_pos];
    if (!std::isalpha(static_cast<unsigned char>(ch))) {
      ++m_pos;
      switch (ch) {
        case '\\': case '{': case '}': Literal(f, static_cast<wchar_t>(ch)); break;
        case '~': Literal(f, 0x00A0); break;
        case '_': Literal(f, 0x2011); break;
        case '\'': {
          if (m_pos + 2 <= m_rtf.size()) {
            char hex[3] = {m_rtf[m_pos], m_rtf[m_pos + 1], 0};
            char* end = nullptr;
            long v = std::strtol(hex, &end, 16);
            if (end == hex + 2) {
              m_pos += 2;
              Literal(f, Ansi(static_cast<unsigned char>(v)));
            }
          }
          break;
        }
        case '*': f.skip = true; break;  // an optional destination this reader does not know
        case '\r': case '\n': Literal(f, L'\n'); break;
        default: break;  // \- and other symbols without a visible form
      }
      return;
    }
    std::size_t start = m_pos;
    while (m_pos < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_pos]))) ++m_pos;
    std::string word(m_rtf.substr(start, m_pos - start));
    bool hasParam = false;
    long param = 0;
    std::size_t numStart = m_pos;
    if (m_pos < m_rtf.size() && (m_rtf[m_pos] == '-' || std::isdigit(static_cast<unsigned char>(m_rtf[m_pos])))) {
      ++m_pos;
      while (m_pos < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_pos])) && m_pos - numStart < 10) ++m_pos;
      hasParam = true;
      param = std::strtol(std::string(m_rtf.substr(numStart, m_pos - numStart)).c_str(), nullptr, 10);
    }
    if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ') ++m_pos;  // the delimiter belongs to the word

    if (word == "par" || word == "line") {
      Literal(f, L'\n');
    } else if (word == "tab") {
      Literal(f, L'\t');
    } else if (word == "b") {
      f.bold = !hasParam || param != 0;
    } else if (word == "i") {
      f.italic = !hasParam || param != 0;
    } else if (word == "ul") {
      f.underline = !hasParam || param != 0;
    } else if (word == "ulnone") {
      f.underline = false;
    } else if (word == "plain") {
      f.bold = f.italic = f.underline = false;
      f.halfPoints = 0;
    } else if (word == "fs") {
      f.halfPoints = hasParam && param > 0 && param < 4000 ? static_cast<int>(param) : 0;
    } else if (word == "uc") {
      f.unicodeSkip = hasParam && param >= 0 && param < 16 ? static_cast<int>(param) : 1;
    } else if (word == "u" && hasParam) {
      if (m_pendingSkip > 0)
        --m_pendingSkip;  // a stand-in of the \uN before
      else
        UnicodeUnit(f, param < 0 ? param + 65536 : param);
      m_pendingSkip = f.unicodeSkip;
      return;
    } else if (word == "emdash") {
      Literal(f, 0x2014);
    } else if (word == "endash") {
      Literal(f, 0x2013);
    } else if (word == "bullet") {
      Literal(f, 0x2022);
    } else if (word == "lquote") {
      Literal(f, 0x2018);
    } else if (word == "rquote") {
      Literal(f, 0x2019);
    } else if (word == "ldblquote") {
      Literal(f, 0x201C);
    } else if (word == "rdblquote") {
      Literal(f, 0x201D);
    } else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" ||
               word == "pict" || word == "header" || word == "footer" || word == "generator") {
      f.skip = true;
    }
  }

  // \uN names a UTF-16 code unit, but a wide character here holds a whole code point: a high surrogate
  // waits for the low one that must follow it, and the two become one character. A surrogate without
  // its partner becomes U+FFFD.
  void UnicodeUnit(const Format& f, long unit) {
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    if (low && m_highSurrogate != 0) {
      const long cp = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
      m_highSurrogate = 0;
      Append(f, static_cast<wchar_t>(cp));
    } else if (high) {
      FlushHighSurrogate();
      m_highSurrogate = unit;
      m_highSurrogateLook = f;
    } else {
      Emit(f, unit > 0 && unit < 0x110000 && !low ? static_cast<wchar_t>(unit) : static_cast<wchar_t>(0xFFFD));
    }
  }

  // A high surrogate that no low one followed.
  void FlushHighSurrogate() {
    if (m_highSurrogate == 0) return;
    m_highSurrogate = 0;
    Append(m_highSurrogateLook, static_cast<wchar_t>(0xFFFD));
  }

  // A character written by a control symbol; it may be one of the stand-ins after \uN.
  void Literal(const Format& f, wchar_t ch) {
    if (m_pendingSkip > 0) {
      --m_pendingSkip;
      return;
    }
    Emit(f, ch);
  }

  std::string_view m_rtf;
  std::size_t m_pos = 0;
  int m_pendingSkip = 0;
  long m_highSurrogate = 0;  // a \uN high surrogate waiting for its low half
  Format m_highSurrogateLook;
  RichText m_out;
};

}  // namespace

RichText ReadRtf(std::string_view rtf) { return Reader(rtf).Read(); }
