/*
 * Converts the client IP address between its 32-bit number and dotted text: formatting prints each
 * byte, highest first, and parsing reads four numbers with ScanNumber and packs them with the
 * first number in the top byte.
 */
#include "wifi/IpAddressText.h"

#include <optional>

namespace {

// Tab, line feed, vertical tab, form feed, carriage return and space: the blanks that %d skips.
bool IsBlank(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

// One signed decimal number after optional white space, as %d reads it; advances `at` past it.
std::optional<std::uint32_t> ScanNumber(std::wstring_view text, std::size_t& at) {
  std::size_t i = at;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  const std::size_t digits = i;
  std::uint32_t value = 0;
  while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') value = value * 10 + static_cast<std::uint32_t>(text[i++] - L'0');
  if (i == digits) return std::nullopt;
  at = i;
  // Negation wraps in unsigned arithmetic, so "-1" gives 0xFFFFFFFF.
  return negative ? 0u - value : value;
}

}  // namespace

std::wstring FormatIpAddress(std::uint32_t address) {
  return std::to_wstring(address >> 24 & 0xFF) + L'.' + std::to_wstring(address >> 16 & 0xFF) + L'.' +
         std::to_wstring(address >> 8 & 0xFF) + L'.' + std::to_wstring(address & 0xFF);
}

int ParseIpAddressText(std::wstring_view text, std::uint32_t& address) {
  if (text.empty()) return kIpAddressEmpty;
  std::uint32_t combined = 0;
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      // The dot must follow the previous number directly, because blanks are skipped only before a
      // number.
      if (at >= text.size() || text[at] != L'.') return kIpAddressNotFourNumbers;
      ++at;
    }
    const std::optional<std::uint32_t> number = ScanNumber(text, at);
    if (!number) return kIpAddressNotFourNumbers;
    combined = combined << 8 | *number;
  }
  address = combined;
  return kIpAddressOk;
}
