// The card failing under the update run: it fills up while a file is written, it is write-protected,
// or an earlier run was killed and left its temporary files behind. A failure is reported, never
// taken for success; old files stay as they were and no temporary file is left on the card.
#include <sys/statvfs.h>
#include <unistd.h>

#include <optional>

#include "tests/faults/FaultSupport.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/update/run/UpdateRunFixture.h"

using koru::test::FolderContent;
using koru::test::ScopedMount;
using koru::test::TemporaryFilesBelow;

namespace {

const std::string kLogin = "serial=123456789\r\r\npass=demo\r\r\n";
const std::string kOldCatalogue(284, '\x5A');

struct Listed {
  std::string path;  // as listed, backslashes
  std::string content;
  std::optional<std::string> old;  // on the card before the run
};

std::string OnCard(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

struct Usage {
  unsigned long long blocks = 0;
  unsigned long long blockSize = 0;
  unsigned long long inodes = 0;
};

Usage UsageOf(const std::filesystem::path& folder) {
  struct statvfs s {};
  ::statvfs(folder.c_str(), &s);
  return {s.f_blocks - s.f_bfree, s.f_frsize, s.f_files - s.f_ffree};
}

void SetWritable(const std::filesystem::path& root, bool writable) {
  namespace fs = std::filesystem;
  const auto change = [&](const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    writable ? fs::perm_options::add : fs::perm_options::remove);
  };
  change(root);
  for (const auto& entry : fs::recursive_directory_iterator(root)) change(entry.path());
}

}  // namespace

class CardFaultTest : public UpdateRunTest {
 protected:
  // The server lists exactly `files`; the card gets their old copies, an old catalogue and the login.
  void ListAndWriteOldCard(const std::vector<Listed>& files) {
    koru::server::DataFolderBuilder software(serverDir.path() / "data");
    software.AddUser("123456789", "demo");
    for (const auto& f : files) {
      software.AddFile(f.path, f.content);
      if (f.old) card.Write(OnCard(f.path), *f.old);
    }
    card.Write("ver.dat", kOldCatalogue);
    card.Write("pass.ini", kLogin);
  }

  // Runs the update to its end and closes the window; the texts of the boxes it showed.
  std::vector<std::wstring> RunToEnd() {
    HWND h = StartUpdate();
    std::vector<std::wstring> texts;
    for (const auto& box : AnswerBoxesUntilRunEnds(h)) texts.push_back(box.text);
    script.Click(h, IDOK);
    EXPECT_TRUE(WaitForEnd());
    m_ended = false;
    return texts;
  }
};

TEST_F(CardFaultTest, CardThatFillsUpFailsCleanly) {
  const std::string big(1 << 20, 'B');
  std::vector<Listed> catalogueOfTwenty;
  for (int i = 0; i < 20; ++i) catalogueOfTwenty.push_back({"c" + std::to_string(i) + ".txt", "new", "old"});
  enum class Limit { Blocks, Inodes };
  struct Case {
    const char* name;
    std::vector<Listed> files;
    Limit limit;
    int room;  // blocks or inodes free once the old card is on it
    std::vector<std::wstring> boxes;
    size_t written;  // records that end with their new content
    bool loginSaved;
  };
  const Case cases[] = {
      {"the content of file 2 does not fit",
       {{"first.txt", "first new", "first old"}, {"Data\\big.bin", big, "big old"}},
       Limit::Blocks, 2,
       {L"Cannot create file (2)", L"Update failed"}, 1, false},
      {"no inode left for the temporary file of file 2",
       {{"first.txt", "first new", std::nullopt}, {"second.txt", "second new", std::nullopt}},
       Limit::Inodes, 1,
       {L"Cannot create file (2)", L"Update failed"}, 1, false},
      {"no inode left for the folder of file 2",
       {{"first.txt", "first new", std::nullopt}, {"Sub\\second.txt", "second new", std::nullopt}},
       Limit::Inodes, 1,
       {L"Cannot create file (1002)", L"Update failed"}, 1, false},
      // Every file is in place, so the update did complete; the catalogue of twenty records needs a
      // second block that is not there. The old catalogue stays whole: the next run judges by it and
      // at worst fetches a catalogue-checked file once more.
      {"no room left for the new catalogue", catalogueOfTwenty, Limit::Blocks, 1,
       {L"Update complete"}, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedMount tmpfs = ScopedMount::Tmpfs(card.path(), "size=64m");
    const bool mounted = tmpfs.Mounted();
    if (!mounted) {
      // Without the right to mount, only a failing write can be had: the file-size limit of the
      // process, at the first case.
      if (&c != &cases[0]) continue;
      std::cout << "cannot mount a tmpfs (" << tmpfs.Why() << "); the write fails by the file-size limit\n";
    }
    std::optional<koru::test::ScopedCurrentDir> intoTheMount;
    intoTheMount.emplace(card.path());
    ListAndWriteOldCard(c.files);

    std::vector<std::wstring> boxes;
    if (mounted) {
      const Usage used = UsageOf(card.path());
      const std::string limit = c.limit == Limit::Blocks
                                    ? "size=" + std::to_string((used.blocks + c.room) * used.blockSize)
                                    : "nr_inodes=" + std::to_string(used.inodes + c.room);
      ASSERT_EQ(::mount(nullptr, card.path().c_str(), nullptr, MS_REMOUNT, limit.c_str()), 0) << limit;
      boxes = RunToEnd();
    } else {
      koru::test::ScopedFileSizeLimit limit(big.size() / 2);
      boxes = RunToEnd();
    }

    EXPECT_EQ(boxes, c.boxes);
    for (size_t i = 0; i < c.files.size(); ++i) {
      const Listed& f = c.files[i];
      if (i < c.written) EXPECT_TRUE(card.Read(OnCard(f.path)) == f.content) << f.path;
      else if (f.old) EXPECT_TRUE(card.Read(OnCard(f.path)) == *f.old) << f.path;
      else EXPECT_FALSE(card.Exists(OnCard(f.path))) << f.path;
    }
    EXPECT_EQ(card.Read("ver.dat"), kOldCatalogue);
    if (c.loginSaved) EXPECT_NE(card.Read("pass.ini"), kLogin);
    else EXPECT_EQ(card.Read("pass.ini"), kLogin);
    EXPECT_EQ(TemporaryFilesBelow(card.path()), std::vector<std::string>{});
    // Out of the way first, so that the working directory returns to the card's own folder.
    tmpfs.Unmount();
    intoTheMount.reset();
  }
}

TEST_F(CardFaultTest, WriteProtectedCardFailsAndKeepsEveryFile) {
  struct Case {
    const char* name;
    std::vector<Listed> files;
    std::wstring message;
  };
  const Case cases[] = {
      {"file in a folder that exists", {{"Data\\a.bin", "new a", "old a"}}, L"Cannot create file (1)"},
      {"file in a folder that must be made", {{"New\\b.bin", "new b", std::nullopt}}, L"Cannot create file (1001)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListAndWriteOldCard(c.files);
    const auto before = FolderContent(card.path());
    std::optional<ScopedMount> readOnly;
    readOnly.emplace(ScopedMount::ReadOnly(card.path()));
    if (!readOnly->Mounted()) {
      if (::geteuid() == 0) GTEST_SKIP() << "cannot make a write-protected card here: " << readOnly->Why();
      // Without root, taking the write permission away protects the card as well.
      SetWritable(card.path(), false);
    }
    std::optional<koru::test::ScopedCurrentDir> intoTheMount;
    intoTheMount.emplace(card.path());

    EXPECT_EQ(RunToEnd(), (std::vector<std::wstring>{c.message, L"Update failed"}));
    EXPECT_EQ(FolderContent(card.path()), before);

    readOnly.reset();
    intoTheMount.reset();
    SetWritable(card.path(), true);
    for (const auto& f : c.files) std::filesystem::remove_all(card / OnCard(f.path).substr(0, OnCard(f.path).find('/')));
  }
}

// A run killed while it wrote a file leaves that file's temporary beside it. The next run must clear
// such leftovers even when it has nothing to rewrite: the catalogue and the login are written only
// by a run that fetched files, and a file's temporary may outlive the need for that file (the server
// changed its mind, or the file was complete but its rename had not happened).
TEST_F(CardFaultTest, TemporariesOfAKilledRunAreClearedByTheNextRun) {
  // A name too long to be carried whole in its temporary's name: the writer keeps its first 217 bytes.
  const std::string longName(240, 'L');
  data.AddFile("readme.txt", "good").AddFile("Data\\a.bin", "good a").AddFile("Data\\Deep\\b.bin", "good b");
  data.AddFile("Data\\" + longName, "good long");
  card.Write("readme.txt", "good");
  card.Write("Data/a.bin", "good a");
  card.Write("Data/Deep/b.bin", "good b");
  card.Write("Data/" + longName, "good long");
  card.Write("ver.dat", kOldCatalogue);
  const std::string login = card.Read("pass.ini");
  const std::vector<std::string> leftovers = {
      ".ver.dat.tmp-4242-7-1827364",    ".pass.ini.tmp-4242-8-99",
      ".readme.txt.tmp-4242-0-5",       "Data/.a.bin.tmp-4242-1-123456789",
      "Data/Deep/.b.bin.tmp-17-2-42",   "Data/." + longName.substr(0, 217) + ".tmp-4242-3-2147483646",
  };
  // Not written by this program for a listed file: left alone.
  const std::vector<std::string> others = {
      ".readme.txt.tmp-mine",           "Data/.a.bin.tmp-1-2",
      "Data/.unlisted.bin.tmp-1-2-3",   "Elsewhere/.a.bin.tmp-1-2-3",
      "Data/a.bin.tmp-1-2-3",
  };
  for (const auto& name : leftovers) card.Write(name, "partial");
  for (const auto& name : others) card.Write(name, "someone else's");

  EXPECT_EQ(RunToEnd(), std::vector<std::wstring>{L"Your software is up to date. No update is required at this time"});
  for (const auto& name : leftovers) EXPECT_FALSE(card.Exists(name)) << name;
  for (const auto& name : others) EXPECT_EQ(card.Read(name), "someone else's") << name;
  EXPECT_EQ(card.Read("ver.dat"), kOldCatalogue);
  EXPECT_EQ(card.Read("pass.ini"), login);
}

// The stylesheet's copies through the report folders are written like fetched files: a card that
// fills up (or a run killed) while they are copied leaves each copy whole, old or new, never cut off.
// Here the master's fetch fails, so the card's own master is copied, and writes past 50 000 bytes fail.
TEST_F(CardFaultTest, StylesheetCopiesAreNeverCutOff) {
  const std::string master(100000, 'M');
  data.AddFile("Reports\\table.css", "the server's stylesheet");
  server.Declare({"/script/get.php", "f=0", 1}, koru::server::DeclaredReply::Bytes("no marker"));
  card.Write("Reports/table.css", master);
  const std::vector<std::string> copies = {"Reports/A/table.css", "Reports/B/C/table.css",
                                           "AppData/KDX/Reports/table.css"};
  for (const auto& copy : copies) card.Write(copy, "old copy");

  std::vector<std::wstring> boxes;
  {
    koru::test::ScopedFileSizeLimit limit(50000);
    boxes = RunToEnd();
  }
  EXPECT_EQ(boxes, (std::vector<std::wstring>{L"Download cannot be completed (3)", L"Update failed"}));
  for (const auto& copy : copies) {
    const std::string now = card.Read(copy);
    EXPECT_TRUE(now == "old copy") << copy << " holds " << now.size() << " bytes";
  }
  EXPECT_TRUE(card.Read("Reports/table.css") == master);
  EXPECT_EQ(TemporaryFilesBelow(card.path()), std::vector<std::string>{});
}
