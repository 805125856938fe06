/*
 * Checks which command-line words set the client-updated and batch flags of CCustomCommandLineInfo
 * when CWinApp parses them. A switch counts only as the single lower-case letter e or b, bare or
 * after one '/' or '-'. Upper case, longer words, doubled prefixes and other words set neither
 * flag, and several switches combine.
 */
#include <gtest/gtest.h>

#include "app/CCustomCommandLineInfo.h"
#include "platform/ui/CWinApp.h"

namespace {

// AfxSetCommandLine runs before ParseCommandLine, which parses the words set here, so each call
// sees only its own case.
CCustomCommandLineInfo Parse(std::vector<std::wstring> words) {
  AfxSetCommandLine(std::move(words));
  CWinApp app(L"koru-7");
  CCustomCommandLineInfo info;
  app.ParseCommandLine(info);
  return info;
}

}  // namespace

TEST(CommandLine, SwitchesWithOptionalPrefixWholeAndLowerCase) {
  struct Case { std::vector<std::wstring> words; BOOL updated; BOOL batch; };
  const Case cases[] = {
      {{}, FALSE, FALSE},
      {{L"e"}, TRUE, FALSE},
      {{L"/e"}, TRUE, FALSE},
      {{L"-e"}, TRUE, FALSE},
      {{L"-b"}, FALSE, TRUE},
      {{L"b", L"/e"}, TRUE, TRUE},
      {{L"/B"}, FALSE, FALSE},
      {{L"-E"}, FALSE, FALSE},
      {{L"/batch"}, FALSE, FALSE},
      {{L"/eb"}, FALSE, FALSE},
      {{L"//e"}, FALSE, FALSE},
      {{L"card.txt", L"/x", L"-"}, FALSE, FALSE},
  };
  for (const auto& c : cases) {
    auto info = Parse(c.words);
    std::wstring joined;
    // The joined words label a failing case; they are narrowed one character at a time, which
    // keeps them readable because every case is plain ASCII.
    for (const auto& w : c.words) joined += w + L" ";
    EXPECT_EQ(info.m_bClientUpdated, c.updated) << std::string(joined.begin(), joined.end());
    EXPECT_EQ(info.m_bBatch, c.batch) << std::string(joined.begin(), joined.end());
  }
}
