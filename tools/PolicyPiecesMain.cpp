// koru-policy-pieces: turns a privacy-policy document into the piece list that the agreement dialog
// streams into its rich-edit control.
//
//   koru-policy-pieces INPUT.rtf OUTPUT.cpp SYMBOL
//
// INPUT is an RTF document in UTF-8, so that its Japanese text can be read and edited as text. Every
// character outside ASCII is written as an RTF Unicode escape (\uN followed by one '?' for readers
// without Unicode; the document must declare \uc1), so the document that the program holds is 7-bit
// ASCII. Line ends become "\n" and whitespace after the closing brace is dropped. The document is
// then cut into pieces of at most 341 bytes: one piece per source line, a longer line cut after its
// last blank or before its last escape that still fits. OUTPUT defines
//   extern const char* const SYMBOL[]
// holding the pieces in order and ending with a null pointer.
//
// The input is refused (exit status 1, nothing written) when it is not valid UTF-8, holds a control
// character other than tab and line ends, a character outside the Basic Multilingual Plane (one
// \uN escape could not hold it), or does not form one RTF group "{\rtf ... }" with balanced braces.
// Exit status 2: wrong usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kMaxPiece = 341;

struct Failure {
  std::string message;
};

// The next code point of strictly valid UTF-8 at pos (moved past it); nullopt for invalid bytes.
std::optional<char32_t> NextCodePoint(std::string_view in, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
  const unsigned char lead = byte(pos);
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (pos + static_cast<std::size_t>(extra) >= in.size()) return std::nullopt;  // cut short
  for (int k = 1; k <= extra; ++k) {
    if ((byte(pos + k) & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (byte(pos + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  pos += static_cast<std::size_t>(extra) + 1;
  return cp;
}

// The document as the program holds it: 7-bit ASCII, "\n" line ends, non-ASCII as \uN? escapes.
std::string ToSevenBitRtf(std::string_view in) {
  std::string out;
  int line = 1;
  for (std::size_t pos = 0; pos < in.size();) {
    const std::optional<char32_t> cp = NextCodePoint(in, pos);
    if (!cp) throw Failure{"line " + std::to_string(line) + ": not valid UTF-8"};
    if (*cp == U'\r') continue;
    if (*cp == U'\n') ++line;
    if (*cp < 0x20 && *cp != U'\n' && *cp != U'\t')
      throw Failure{"line " + std::to_string(line) + ": control character"};
    if (*cp == 0x7F) throw Failure{"line " + std::to_string(line) + ": control character"};
    if (*cp < 0x80) {
      out += static_cast<char>(*cp);
    } else if (*cp > 0xFFFF) {
      throw Failure{"line " + std::to_string(line) + ": character outside the Basic Multilingual Plane"};
    } else {
      // RTF writes the parameter as a signed 16-bit number.
      const long n = *cp <= 0x7FFF ? static_cast<long>(*cp) : static_cast<long>(*cp) - 0x10000;
      out += "\\u" + std::to_string(n) + "?";
    }
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t')) out.pop_back();
  return out;
}

// One group from the first byte to the last, braces balanced; escaped braces do not count.
void CheckOneGroup(std::string_view rtf) {
  if (!rtf.starts_with("{\\rtf")) throw Failure{"the document does not begin with {\\rtf"};
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;  // a control symbol such as \{ or \\ is one unit
      continue;
    }
    if (rtf[i] == '{') ++depth;
    if (rtf[i] == '}' && --depth == 0 && i + 1 != rtf.size())
      throw Failure{"text after the document's closing brace"};
    if (depth < 0) throw Failure{"unbalanced closing brace"};
  }
  if (depth != 0) throw Failure{"the document's group is not closed"};
}

// Where to end a piece cut from the front of line (longer than kMaxPiece): after the last blank that
// fits, else before the last escape that fits, else at the limit.
std::size_t CutPoint(std::string_view line) {
  const std::string_view head = line.substr(0, kMaxPiece);
  if (std::size_t blank = head.rfind(' '); blank != std::string_view::npos && blank > 0) return blank + 1;
  if (std::size_t slash = head.rfind('\\'); slash != std::string_view::npos && slash > 0) return slash;
  return kMaxPiece;
}

std::vector<std::string> CutIntoPieces(std::string_view rtf) {
  std::vector<std::string> pieces;
  while (!rtf.empty()) {
    std::size_t end = rtf.find('\n');
    std::string_view line = rtf.substr(0, end == std::string_view::npos ? rtf.size() : end + 1);
    rtf.remove_prefix(line.size());
    while (line.size() > kMaxPiece) {
      const std::size_t cut = CutPoint(line);
      pieces.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
    }
    pieces.emplace_back(line);
  }
  return pieces;
}

std::string CppLiteral(std::string_view piece) {
  std::string out = "\"";
  for (char c : piece) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string CppSource(const std::vector<std::string>& pieces, const std::string& input, const std::string& symbol) {
  std::size_t total = 0;
  for (const auto& p : pieces) total += p.size();
  std::ostringstream out;
  out << "// Generated by koru-policy-pieces from " << std::filesystem::path(input).filename().string()
      << "; do not edit.\n"
      << "// " << pieces.size() << " pieces, " << total << " bytes.\n"
      << "#include \"registration/PolicyDocuments.h\"\n\n"
      << "extern const char* const " << symbol << "[] = {\n";
  for (const auto& p : pieces) out << "    " << CppLiteral(p) << ",\n";
  out << "    nullptr,\n};\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: koru-policy-pieces INPUT.rtf OUTPUT.cpp SYMBOL\n", stderr);
    return 2;
  }
  const std::string input = argv[1], output = argv[2], symbol = argv[3];
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "koru-policy-pieces: cannot read %s\n", input.c_str());
    return 1;
  }
  const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string generated;
  try {
    const std::string rtf = ToSevenBitRtf(source);
    CheckOneGroup(rtf);
    generated = CppSource(CutIntoPieces(rtf), input, symbol);
  } catch (const Failure& failure) {
    std::fprintf(stderr, "koru-policy-pieces: %s: %s\n", input.c_str(), failure.message.c_str());
    return 1;
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << generated;
  out.close();
  if (!out) {
    std::fprintf(stderr, "koru-policy-pieces: cannot write %s\n", output.c_str());
    std::remove(output.c_str());
    return 1;
  }
  return 0;
}
