#pragma once
// The client IP address as the dialog shows and reads it: "a.b.c.d", with a in bits 31 to 24 and d in
// bits 7 to 0 of the 32-bit number.
#include <cstdint>
#include <string>
#include <string_view>

// "%d.%d.%d.%d" of the address's four bytes, each read as 0 to 255.
std::wstring FormatIpAddress(std::uint32_t address);

enum IpAddressParseResult : int {
  kIpAddressOk = 0,
  kIpAddressEmpty = -1,
  kIpAddressNotFourNumbers = -2,
};

// Reads four decimal integers separated by dots, each with optional leading white space and sign;
// anything after the fourth number is ignored. The numbers are not range-checked: they are combined as
// ((a << 8 | b) << 8 | c) << 8 | d in 32 bits, a number too large for 32 bits keeping its low 32 bits.
// `address` is set only on success.
int ParseIpAddressText(std::wstring_view text, std::uint32_t& address);
