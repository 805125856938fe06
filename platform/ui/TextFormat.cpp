/*
 * Expands printf-style directives in a catalogue text in one pass over the format, taking
 * arguments in order from a counter that advances on every value directive, even when no argument
 * is left. ToText renders one argument: a string as it is, a number in decimal or hex, with a sign
 * only under a signed directive.
 */
#include "platform/ui/TextFormat.h"

namespace {

std::wstring ToText(const FormatArg& arg, wchar_t conversion) {
  if (const auto* s = std::get_if<std::wstring>(&arg)) return *s;
  unsigned long long magnitude;
  bool negative = false;
  if (const auto* i = std::get_if<long long>(&arg)) {
    if (conversion == L'u' || conversion == L'x' || conversion == L'X') {
      // Under %u, %x or %X a negative value keeps its two's-complement bits, so -1 with %x gives
      // ffffffffffffffff.
      magnitude = static_cast<unsigned long long>(*i);
    } else {
      negative = *i < 0;
      // Subtracting from 0 in unsigned arithmetic yields the magnitude even for the most negative
      // long long, whose signed negation would overflow.
      magnitude = negative ? 0ULL - static_cast<unsigned long long>(*i) : static_cast<unsigned long long>(*i);
    }
  } else {
    magnitude = std::get<unsigned long long>(arg);
  }
  const bool hex = conversion == L'x' || conversion == L'X';
  const wchar_t* digits = conversion == L'X' ? L"0123456789ABCDEF" : L"0123456789abcdef";
  std::wstring out;
  // The do/while emits at least one digit, so zero prints as "0".
  do {
    out.insert(out.begin(), digits[magnitude % (hex ? 16 : 10)]);
    magnitude /= hex ? 16 : 10;
  } while (magnitude);
  if (negative) out.insert(out.begin(), L'-');
  return out;
}

}  // namespace

std::wstring FormatTextArgs(std::wstring_view format, const std::vector<FormatArg>& args) {
  std::wstring out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    wchar_t ch = format[i];
    if (ch != L'%' || i + 1 == format.size()) {
      out += ch;
      continue;
    }
    size_t j = i + 1;
    if (format[j] == L'%') {
      out += L'%';
      i = j;
      continue;
    }
    while (j < format.size() && (format[j] == L'l' || format[j] == L'h')) ++j;  // length modifiers
    if (j == format.size()) {
      out.append(format.substr(i));
      break;
    }
    wchar_t conversion = format[j];
    switch (conversion) {
      case L's': case L'S': case L'd': case L'i': case L'u': case L'x': case L'X':
        if (next < args.size()) out += ToText(args[next], conversion);
        ++next;
        break;
      default:
        // An unknown conversion is copied with its modifiers and takes no argument, so "%lq" stays
        // "%lq".
        out.append(format.substr(i, j - i + 1));
        break;
    }
    i = j;
  }
  return out;
}
