/*
 * Checks that the parser reads four numbers into one 32-bit value, with the first number in the
 * top byte, and that the formatter writes a value back as four unsigned bytes.
 */
#include "wifi/IpAddressText.h"

#include <gtest/gtest.h>

TEST(IpAddressText, Parse) {
  struct Case {
    const wchar_t* text;
    int result;
    std::uint32_t address;
  };
  // The table pins the results of out-of-range parts: 256 leaves the value, and 0.0.0.-1 gives all
  // bits set.
  const Case cases[] = {
      {L"192.168.1.10", kIpAddressOk, 0xC0A8010A},
      {L"10.0.0.1", kIpAddressOk, 0x0A000001},
      {L" 10. 0.\t0. 1", kIpAddressOk, 0x0A000001},   // white space before each number
      {L"+1.2.3.4", kIpAddressOk, 0x01020304},
      {L"1.2.3.4.5", kIpAddressOk, 0x01020304},      // anything after the fourth number is ignored
      {L"1.2.3.4 garbage", kIpAddressOk, 0x01020304},
      {L"256.0.0.1", kIpAddressOk, 0x00000001},      // no range check: 256 leaves the 32 bits
      {L"1.2.3.300", kIpAddressOk, 0x0102032C},
      {L"0.0.0.-1", kIpAddressOk, 0xFFFFFFFF},
      {L"", kIpAddressEmpty, 0},
      {L"192.168.1", kIpAddressNotFourNumbers, 0},
      {L"192.168.1.", kIpAddressNotFourNumbers, 0},
      {L"1 .2.3.4", kIpAddressNotFourNumbers, 0},    // no white space before a dot
      {L"a.b.c.d", kIpAddressNotFourNumbers, 0},
      {L"1.2.-.4", kIpAddressNotFourNumbers, 0},
      {L" ", kIpAddressNotFourNumbers, 0},
      {L"1,2,3,4", kIpAddressNotFourNumbers, 0},
  };
  for (const auto& c : cases) {
    // The fill pattern shows that a failed parse leaves the output untouched while a successful
    // one overwrites all of it.
    std::uint32_t address = 0x5A5A5A5A;
    EXPECT_EQ(ParseIpAddressText(c.text, address), c.result) << c.text;
    EXPECT_EQ(address, c.result == kIpAddressOk ? c.address : 0x5A5A5A5A) << c.text;
  }
}

TEST(IpAddressText, FormatShowsEachByteUnsigned) {
  EXPECT_EQ(FormatIpAddress(0xC0A8010A), L"192.168.1.10");
  EXPECT_EQ(FormatIpAddress(0), L"0.0.0.0");
  EXPECT_EQ(FormatIpAddress(0xFFFFFFFF), L"255.255.255.255");
}
