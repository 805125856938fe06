#pragma once
// The one formatter for catalogue texts. It reads printf-style directives the way the catalogue's
// texts were written for: %s takes a wide string, %d/%i/%ld a signed and %u/%lu an unsigned number,
// %x/%X hexadecimal, %% a percent sign. A directive without a matching argument yields nothing, and an
// argument of the wrong kind is written as it is; the formatter never reads past its arguments.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

using FormatArg = std::variant<long long, unsigned long long, std::wstring>;

std::wstring FormatTextArgs(std::wstring_view format, const std::vector<FormatArg>& args);

namespace detail {
template <class T>
FormatArg ToFormatArg(const T& value) {
  if constexpr (std::is_convertible_v<T, std::wstring_view>) {
    return std::wstring(std::wstring_view(value));
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    return static_cast<long long>(value);
  } else {
    static_assert(std::is_integral_v<T>, "FormatText takes wide strings and integers");
    return static_cast<unsigned long long>(value);
  }
}
}  // namespace detail

template <class... Args>
std::wstring FormatText(std::wstring_view format, const Args&... args) {
  return FormatTextArgs(format, {detail::ToFormatArg(args)...});
}
