// File lists that name places outside the card. The run writes nothing outside the card's root: it
// stops at the first such record with "Cannot create file (n)" (n = index + 1) and "Update failed",
// after the records before it were written. A record whose path has no NUL within its 248 bytes
// makes the whole list invalid instead ("Invalid Response from server"), so nothing is fetched.
// Names that are ordinary file names on this system (Windows device names, trailing dots and blanks)
// are written inside the card under exactly that name.
#include <unistd.h>

#include "server/FileListReply.h"
#include "tests/faults/FaultSupport.h"
#include "tests/update/run/UpdateRunFixture.h"

namespace fs = std::filesystem;
using koru::server::DeclaredReply;
using koru::server::FileListRecord;

namespace {

enum class Outcome {
  Refused,      // the pass stops at the record: "Cannot create file (2)", "Update failed"
  ListRefused,  // the list is invalid as a whole: "Invalid Response from server", nothing fetched
  Inside,       // an ordinary name here: written inside the card, the run completes
};

struct Hostile {
  const char* what;
  std::string path;  // the record's 248 path bytes up to the end of this string
  Outcome outcome;
};

const std::string kEscaped = "koru-escaped-" + std::to_string(::getpid()) + ".txt";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// $ stands for the name that an escape would leave somewhere.
std::vector<Hostile> HostilePaths() {
  const std::vector<Hostile> table = {
      {"'..' first", "..\\$", Outcome::Refused},
      {"'..' twice", "..\\..\\$", Outcome::Refused},
      {"'..' up to the root", Replace(std::string(8, '#'), "#", "..\\") + "tmp\\$", Outcome::Refused},
      {"'..' in the middle", "Data\\..\\..\\$", Outcome::Refused},
      {"'..' deeper in the middle", "Data\\Sub\\..\\..\\..\\$", Outcome::Refused},
      {"'..' back into the card", "Data\\..\\$", Outcome::Refused},
      {"'..' last", "Data\\..", Outcome::Refused},
      {"'..' alone", "..", Outcome::Refused},
      {"'..' with a trailing separator", "..\\", Outcome::Refused},
      {"'..' between slashes", "Data/../../$", Outcome::Refused},
      {"'..' between mixed separators", "Data\\../..\\$", Outcome::Refused},
      {"leading backslash", "\\$", Outcome::Refused},
      {"absolute with slashes", "/tmp/$", Outcome::Refused},
      {"absolute with backslashes", "\\tmp\\$", Outcome::Refused},
      {"UNC share", "\\\\server\\share\\$", Outcome::Refused},
      {"UNC with slashes", "//server/share/$", Outcome::Refused},
      {"long-path prefix", "\\\\?\\C:\\$", Outcome::Refused},
      {"device namespace", "\\\\.\\PhysicalDrive0", Outcome::Refused},
      {"drive letter", "C:\\$", Outcome::Refused},
      {"drive-relative", "c:$", Outcome::Refused},
      {"drive letter with a slash", "Z:/$", Outcome::Refused},
      {"drive letter and '..'", "C:..\\$", Outcome::Refused},
      {"empty path", "", Outcome::Refused},
      {"a folder, no file name", "Data\\", Outcome::Refused},
      {"hostile part before an embedded NUL", "..\\$" + std::string(1, '\0') + "ok.txt", Outcome::Refused},
      {"no NUL within 248 bytes", std::string(248, 'a'), Outcome::ListRefused},
      {"'..' and no NUL within 248 bytes", "..\\" + std::string(245, 'a'), Outcome::ListRefused},
      {"hostile part after an embedded NUL", "ok.txt" + std::string(1, '\0') + "..\\..\\$", Outcome::Inside},
      {"device name CON", "CON", Outcome::Inside},
      {"device name with an extension", "NUL.txt", Outcome::Inside},
      {"device name COM1 in a folder", "Data\\COM1", Outcome::Inside},
      {"device name as a folder", "LPT1\\x.txt", Outcome::Inside},
      {"device name in lower case", "aux", Outcome::Inside},
      {"trailing dot", "name.", Outcome::Inside},
      {"trailing blank", "name ", Outcome::Inside},
      {"folder with a trailing dot", "Data.\\x.txt", Outcome::Inside},
      {"'..' with a trailing blank", ".. \\$", Outcome::Inside},
      {"three dots", "...\\$", Outcome::Inside},
      {"dot and blank", ". \\x.txt", Outcome::Inside},
      {"percent-encoded dots", "%2e%2e\\$", Outcome::Inside},
      // Not UTF-8: the folders along it cannot be made under the name the file is written to.
      {"overlong UTF-8 dots", "\xC0\xAE\xC0\xAE\\$", Outcome::Refused},
      {"home folder sign", "~\\$", Outcome::Inside},
      {"doubled separator", "Data\\\\x.txt", Outcome::Inside},
      {"247 bytes deep in folders", Replace(std::string(123, '#'), "#", "d\\") + "f", Outcome::Inside},
      {"name of 200 bytes", std::string(200, 'n'), Outcome::Inside},
      {"name of 247 bytes", std::string(247, 'n'), Outcome::Inside},
  };
  std::vector<Hostile> paths;
  for (Hostile h : table) {
    h.path = Replace(h.path, "$", kEscaped);
    paths.push_back(h);
  }
  return paths;
}

std::string BeforeNul(const std::string& path) { return path.substr(0, path.find('\0')); }

}  // namespace

// The card is a folder two levels below the test's own temporary folder, so that an escape of one or
// two levels lands where the test sees it.
class HostilePathTest : public UpdateRunTest {
 protected:
  HostilePathTest() { WriteCard("pass.ini", card.Read("pass.ini")); }

  void WriteCard(const std::string& relative, const std::string& bytes) {
    card.Write(fs::relative(m_card / relative, card.path()).string(), bytes);
  }

  // Where a write of `path` would land: the card's folder joined with it, or the path itself when it
  // is absolute, with "." and ".." resolved as the system would.
  fs::path LandingPlace(const std::string& path) const {
    const std::string onDisk = Replace(BeforeNul(path), "\\", "/");
    const fs::path joined = !onDisk.empty() && onDisk[0] == '/' ? fs::path(onDisk) : m_card / onDisk;
    return joined.lexically_normal();
  }

  bool InsideCard(const fs::path& place) const {
    const std::string card = m_card.string() + "/";
    return place.string().rfind(card, 0) == 0;
  }

  std::map<std::string, std::string> OutsideTheCard() const {
    auto content = koru::test::FolderContent(card.path());
    const std::string cardFolder = fs::relative(m_card, card.path()).generic_string();
    std::erase_if(content, [&](const auto& entry) { return entry.first.rfind(cardFolder + "/", 0) == 0; });
    return content;
  }

  static fs::path Made(const fs::path& folder) {
    fs::create_directories(folder);
    return folder;
  }

  const fs::path m_card = Made(card.path() / "outer" / "inner" / "sd");
  koru::test::ScopedCurrentDir m_inCard{m_card};
};

TEST_F(HostilePathTest, NothingIsWrittenOutsideTheCard) {
  const auto paths = HostilePaths();
  ASSERT_GE(paths.size(), 30u);
  const auto outsideBefore = OutsideTheCard();
  for (const Hostile& h : paths) {
    SCOPED_TRACE(h.what);
    const std::vector<FileListRecord> list = {
        {"first.txt", 5, "1", 0, koru::server::Md5Of("first")},
        {h.path, 4, "1", 0, koru::server::Md5Of("evil")},
        {"after.txt", 5, "1", 0, koru::server::Md5Of("after")},
    };
    server.ClearDeclaredReplies();
    server.ClearRequests();
    server.Declare("/script/update.php", DeclaredReply::Bytes(koru::server::EncodeFileList(list)));
    server.Declare({"/script/get.php", "f=0", -1}, DeclaredReply::Bytes("BFfirst"));
    server.Declare({"/script/get.php", "f=1", -1}, DeclaredReply::Bytes("BFevil"));
    server.Declare({"/script/get.php", "f=2", -1}, DeclaredReply::Bytes("BFafter"));

    HWND window = StartUpdate();
    std::vector<std::wstring> boxes;
    for (const auto& box : AnswerBoxesUntilRunEnds(window)) boxes.push_back(box.text);
    script.Click(window, IDOK);
    ASSERT_TRUE(WaitForEnd());
    m_ended = false;

    const fs::path landing = LandingPlace(h.path);
    switch (h.outcome) {
      case Outcome::Refused:
        EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Cannot create file (2)", L"Update failed"}));
        EXPECT_TRUE(fs::exists(m_card / "first.txt"));
        EXPECT_FALSE(fs::exists(m_card / "after.txt"));
        if (InsideCard(landing) && !fs::is_directory(landing)) {
          EXPECT_FALSE(fs::exists(landing)) << landing;
        }
        break;
      case Outcome::ListRefused:
        EXPECT_EQ(boxes, std::vector<std::wstring>{L"Invalid Response from server"});
        EXPECT_TRUE(server.RequestsTo("/script/get.php").empty());
        EXPECT_FALSE(fs::exists(m_card / "first.txt"));
        break;
      case Outcome::Inside: {
        EXPECT_EQ(boxes, std::vector<std::wstring>{L"Update complete"});
        ASSERT_TRUE(InsideCard(landing)) << landing;
        EXPECT_EQ(koru::test::ReadWholeFile(landing), "evil") << landing;
        EXPECT_TRUE(fs::exists(m_card / "after.txt"));
        break;
      }
    }
    // Below the test's folder the comparison of its content covers every place; beyond it, the one
    // place the path leads to.
    if (!InsideCard(landing) && landing.string().rfind(card.path().string() + "/", 0) != 0) {
      EXPECT_FALSE(fs::exists(landing)) << landing;
    }
    EXPECT_EQ(OutsideTheCard(), outsideBefore);

    // A fresh card for the next path.
    for (const auto& entry : fs::directory_iterator(m_card))
      if (entry.path().filename() != "pass.ini") fs::remove_all(entry.path());
    WriteCard("pass.ini", "serial=123456789\r\r\npass=demo\r\r\n");
  }
}
