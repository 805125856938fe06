// The server or the network failing while file k of the list comes in. Whatever the fault, the pass
// stops at k: the records before it are written, file k and the records after it keep their old
// content, "ver.dat" and "pass.ini" are not touched, the closing notice still goes out, and the user
// sees the fault's message and then "Update failed", never "Update complete".
#include "tests/faults/FaultSupport.h"
#include "tests/update/run/UpdateRunFixture.h"

#include "net/CHttpClient.h"

using koru::server::DeclaredReply;
using namespace std::chrono_literals;

namespace {

constexpr int kFiles = 5;
constexpr int kFailing = 2;
const std::string kOldCatalogue(2 * 284, '\x5A');

std::string FileName(int i) { return "Data\\file" + std::to_string(i) + ".bin"; }
std::string CardName(int i) { return "Data/file" + std::to_string(i) + ".bin"; }

// Content that shows any cut or shift: no two positions of a 64 KiB window hold the same pattern.
std::string NewContent(int i, size_t size) {
  std::string s(size, '\0');
  for (size_t j = 0; j < size; ++j) s[j] = static_cast<char>((j * 131 + j / 251 + i * 7) & 0xFF);
  return s;
}

}  // namespace

class TransferFaultTest : public UpdateRunTest {
 protected:
  void SetUp() override {
    UpdateRunTest::SetUp();
    for (int i = 0; i < kFiles; ++i) {
      m_new.push_back(NewContent(i, i == kFailing ? 300000 : 1000 + i));
      data.AddFile(FileName(i), m_new.back());
    }
    m_oldLogin = card.Read("pass.ini");
  }

  void TearDown() override {
    UpdateRunTest::TearDown();
    CHttpClient::SetStallLimitForTesting(0);
  }

  // The card as an earlier update left it: an older copy of every file, its catalogue, the login.
  void WriteOldCard() {
    for (int i = 0; i < kFiles; ++i) card.Write(CardName(i), "old copy " + std::to_string(i));
    card.Write("ver.dat", kOldCatalogue);
    card.Write("pass.ini", m_oldLogin);
  }

  std::vector<std::string> m_new;
  std::string m_oldLogin;
};

TEST_F(TransferFaultTest, FaultDuringFileKStopsThePassThereAndKeepsEverythingElse) {
  // Cut short so that the stalls below outlast it many times over.
  CHttpClient::SetStallLimitForTesting(1);
  const std::string body = "BF" + m_new[kFailing];
  const std::wstring transport = L"Download cannot be completed (1)";
  const std::wstring tooShort = L"Download cannot be completed (2)";
  const std::wstring noMarker = L"Download cannot be completed (3)";
  struct Fault {
    const char* name;
    DeclaredReply reply;
    std::wstring message;
  };
  const Fault faults[] = {
      {"connection dropped before the first body byte", DeclaredReply::DroppedAfter(body, 0), transport},
      {"connection dropped after body byte 1", DeclaredReply::DroppedAfter(body, 1), transport},
      {"connection dropped in the middle", DeclaredReply::DroppedAfter(body, body.size() / 2), transport},
      {"connection dropped before the last byte", DeclaredReply::DroppedAfter(body, body.size() - 1), transport},
      {"HTTP 500 page", DeclaredReply::ErrorPage(500, "<html><body><h1>500 Internal Server Error</h1></body></html>"),
       noMarker},
      {"content without the marker", DeclaredReply::Bytes(m_new[kFailing]), noMarker},
      {"marker in lower case", DeclaredReply::Bytes("bf" + m_new[kFailing]), noMarker},
      {"marker alone", DeclaredReply::Bytes("BF"), tooShort},
      // Complete replies as far as the transport can tell, as a connection closed without a length
      // announced ends one, but not of the listed size.
      {"one byte less than listed", DeclaredReply::Bytes(body.substr(0, body.size() - 1)), tooShort},
      {"one byte more than listed", DeclaredReply::Bytes(body + "x"), tooShort},
      {"one byte", DeclaredReply::Bytes("B"), tooShort},
      {"empty reply", DeclaredReply::Bytes(""), tooShort},
      {"stall before the status line", DeclaredReply::StalledBefore(body, 20s), transport},
      {"stall in the middle of the body", DeclaredReply::StalledAfter(body, body.size() / 2, 20s), transport},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    WriteOldCard();
    server.ClearRequests();
    server.ClearDeclaredReplies();
    server.Declare({"/script/get.php", "f=" + std::to_string(kFailing), 1}, fault.reply);

    HWND h = StartUpdate();
    const auto boxes = AnswerBoxesUntilRunEnds(h);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, fault.message);
    EXPECT_EQ(boxes[1].text, L"Update failed");
    EXPECT_EQ(boxes[1].Icon(), static_cast<UINT>(MB_ICONWARNING));

    for (int i = 0; i < kFailing; ++i) EXPECT_TRUE(card.Read(CardName(i)) == m_new[i]) << "record " << i;
    for (int i = kFailing; i < kFiles; ++i) EXPECT_EQ(card.Read(CardName(i)), "old copy " + std::to_string(i));
    EXPECT_EQ(card.Read("ver.dat"), kOldCatalogue);
    EXPECT_EQ(card.Read("pass.ini"), m_oldLogin);
    EXPECT_EQ(koru::test::TemporaryFilesBelow(card.path()), std::vector<std::string>{});
    // The records after k are never asked for; the closing notice ends the exchange.
    EXPECT_EQ(GetBodies(), (std::vector<std::string>{"f=0", "f=1", "f=2", "f=-1"}));

    script.Click(h, IDOK);
    ASSERT_TRUE(WaitForEnd());
    m_ended = false;
  }
}
