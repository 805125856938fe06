#include "update/CatalogueFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/update/WireRecord.h"

namespace {

using koru::test::ScopedCurrentDir;
using koru::test::ScopedFileSizeLimit;
using koru::test::TempDir;
using koru::test::WireFields;
using koru::test::WireRecord;

FileEntry Entry(const WireFields& fields) {
  const std::string wire = WireRecord(fields);
  return DecodeFileEntry(reinterpret_cast<const std::uint8_t*>(wire.data())).value();
}

// Raw bytes of records as they lie in memory, i.e. as ver.dat holds them.
std::string CatalogueBytes(const std::vector<FileEntry>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(FileEntry));
}

class Catalogue : public ::testing::Test {
 protected:
  TempDir m_card;
  ScopedCurrentDir m_cwd{m_card.path()};
};

TEST_F(Catalogue, MissingFileGivesAClosedHandleThatFindsNothing) {
  CatalogueFile catalogue = OpenCatalogue();
  EXPECT_FALSE(catalogue);
  EXPECT_FALSE(FindInCatalogue(catalogue, Entry({.path = "a.bin"})));
}

TEST_F(Catalogue, LookupMatchesWholePathOrBaseNameExactlyAndTakesTheFirst) {
  m_card.Write("ver.dat", CatalogueBytes({
                              Entry({.path = "table.css", .digestByte = 1}),
                              Entry({.path = "Reports\\Sub\\x.css", .digestByte = 2}),
                              Entry({.path = "data\\f.bin", .digestByte = 3}),
                              Entry({.path = "data\\f.bin", .digestByte = 4}),
                              Entry({.path = "Other\\Case.TXT", .digestByte = 5}),
                          }));
  CatalogueFile catalogue = OpenCatalogue();
  ASSERT_TRUE(catalogue);
  struct Case {
    const char* path;
    int digestByte;  // 0: no match
  };
  // Run in one go on one handle: every lookup starts again from the first record.
  const Case cases[] = {
      {"data\\f.bin", 3},          // the first of two records for the same path
      {"Reports\\table.css", 1},   // base name against a catalogue path without folders
      {"Reports\\Sub\\x.css", 2},  // whole path
      {"x.css", 0},                // a catalogue path is never cut to its base name
      {"Reports\\Table.css", 0},   // case matters
      {"Other\\case.txt", 0},
      {"f.bin", 0},
      {"Other\\Case.TXT", 5},
  };
  for (const Case& c : cases) {
    const std::optional<FileEntry> found = FindInCatalogue(catalogue, Entry({.path = c.path}));
    if (c.digestByte == 0) {
      EXPECT_FALSE(found) << c.path;
    } else {
      ASSERT_TRUE(found) << c.path;
      EXPECT_EQ(found->digest[0], c.digestByte) << c.path;
    }
  }
}

TEST_F(Catalogue, IncompleteLastRecordAndDamagedPathsAreReadWithinBounds) {
  FileEntry damaged = Entry({.path = "x"});
  std::memset(damaged.path.data(), 'a', damaged.path.size());  // no NUL at all
  std::string bytes = CatalogueBytes({damaged, Entry({.path = "b.bin", .digestByte = 9})});
  bytes += CatalogueBytes({Entry({.path = "c.bin"})}).substr(0, 2);  // 570 bytes in all
  ASSERT_EQ(bytes.size(), 570u);
  m_card.Write("ver.dat", bytes);

  CatalogueFile catalogue = OpenCatalogue();
  const std::optional<FileEntry> second = FindInCatalogue(catalogue, Entry({.path = "b.bin"}));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->digest[0], 9);
  EXPECT_FALSE(FindInCatalogue(catalogue, Entry({.path = "c.bin"})));
  EXPECT_FALSE(FindInCatalogue(catalogue, Entry({.path = std::string(247, 'a')})));
}

TEST_F(Catalogue, SaveWritesTheRecordsAsTheyAreInMemory) {
  m_card.Write("ver.dat", std::string(3 * 284, 'o'));  // a longer old catalogue is replaced whole
  const std::vector<FileEntry> list = {Entry({.path = "a\\one.bin", .size = 256, .stampByte = 1}),
                                       Entry({.path = "two.bin", .size = 7, .catalogueCheck = 1})};
  ASSERT_TRUE(SaveCatalogue(list));

  const std::string saved = m_card.Read("ver.dat");
  ASSERT_EQ(saved.size(), 2 * 284u);
  EXPECT_EQ(saved, CatalogueBytes(list));
  EXPECT_EQ(saved.substr(248, 4), std::string("\x00\x01\x00\x00", 4));  // 256 in host order
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_card.path()), {}), 1)
      << "no temporary file is left beside ver.dat";

  CatalogueFile catalogue = OpenCatalogue();
  const std::optional<FileEntry> found = FindInCatalogue(catalogue, list[1]);
  ASSERT_TRUE(found);
  EXPECT_EQ(std::memcmp(&*found, &list[1], sizeof(FileEntry)), 0);
}

TEST_F(Catalogue, FailedSaveLeavesWhatWasThere) {
  const std::string old = CatalogueBytes({Entry({.path = "old.bin", .digestByte = 1})});
  m_card.Write("ver.dat", old);
  const std::vector<FileEntry> list(3, Entry({.path = "new.bin", .digestByte = 2}));
  {
    // The card fills up part way through the new catalogue.
    ScopedFileSizeLimit full(300);
    EXPECT_FALSE(SaveCatalogue(list));
  }
  EXPECT_EQ(m_card.Read("ver.dat"), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_card.path()), {}), 1)
      << "the temporary file is removed";

  // A folder where ver.dat belongs cannot be replaced by a file: the save fails at its last step.
  std::filesystem::remove("ver.dat");
  m_card.Write("ver.dat/keep", "kept");
  EXPECT_FALSE(SaveCatalogue(list));
  EXPECT_EQ(m_card.Read("ver.dat/keep"), "kept");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_card.path()), {}), 1);
}

}  // namespace
