/*
 * Exercises PropagateStylesheet, which spreads the master Reports/table.css over the card, and
 * ReplaceStylesheets, which copies a source folder's table.css over every file of that name below
 * another folder. The fixture makes a temporary card the working directory, and Snapshot flattens
 * a whole tree into one map so that a single equality checks every file, folder and link. The
 * expectations: only existing files named exactly table.css are replaced, hidden folders included;
 * AppData/KDX/Reports is always created; links are neither followed nor written through; a second
 * run changes nothing.
 */
#include "update/Stylesheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using koru::test::ScopedCurrentDir;
using koru::test::TempDir;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below `root`: folders as "/", files with their content, links as "-> target".
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  // The default recursive iterator does not descend into linked folders, so a link shows up once
  // as a link and its target is not listed.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = fs::relative(it->path(), root).generic_string();
    // The link test comes first because is_directory follows links, which would record a linked
    // folder as "/".
    if (it->is_symlink())
      tree[name] = "-> " + fs::read_symlink(it->path()).string();
    else if (it->is_directory())
      tree[name] = "/";
    else
      tree[name] = ReadAll(it->path());
  }
  return tree;
}

class Stylesheet : public ::testing::Test {
 protected:
  TempDir m_card;
  ScopedCurrentDir m_cwd{m_card.path()};
};

TEST_F(Stylesheet, MasterReplacesEveryExistingCopyBelowReports) {
  m_card.Write("Reports/table.css", "master");
  m_card.Write("Reports/A/table.css", "old a");
  m_card.Write("Reports/A/B/table.css", "old b");
  m_card.Write("Reports/C/report.html", "r");                 // no stylesheet: gains none
  m_card.Write("Reports/D/Table.CSS", "other case");          // not the same name
  // The expected tree keeps this as a folder and updates only the file inside it, so replacement
  // touches files, not folders that bear the name.
  m_card.Write("Reports/E/table.css/table.css", "old inner");  // a folder with the name
  m_card.Write("Reports/.hidden/table.css", "old hidden");
  // An existing copy under AppData is overwritten with the master too.
  m_card.Write("AppData/KDX/Reports/table.css", "stale");

  PropagateStylesheet();

  const std::map<std::string, std::string> expected = {
      {"Reports", "/"},
      {"Reports/table.css", "master"},
      {"Reports/A", "/"},
      {"Reports/A/table.css", "master"},
      {"Reports/A/B", "/"},
      {"Reports/A/B/table.css", "master"},
      {"Reports/C", "/"},
      {"Reports/C/report.html", "r"},
      {"Reports/D", "/"},
      {"Reports/D/Table.CSS", "other case"},
      {"Reports/E", "/"},
      {"Reports/E/table.css", "/"},
      {"Reports/E/table.css/table.css", "master"},
      {"Reports/.hidden", "/"},
      {"Reports/.hidden/table.css", "master"},
      {"AppData", "/"},
      {"AppData/KDX", "/"},
      {"AppData/KDX/Reports", "/"},
      {"AppData/KDX/Reports/table.css", "master"},
  };
  EXPECT_EQ(Snapshot(m_card.path()), expected);
  // The walk may change directory while it works, but the test requires the starting directory
  // back afterwards.
  EXPECT_EQ(fs::current_path(), m_card.path()) << "the working directory is left as found";

  // A second run must leave the tree exactly as the first run did.
  PropagateStylesheet();  // a second run finds everything in place
  EXPECT_EQ(Snapshot(m_card.path()), expected);
}

TEST_F(Stylesheet, WithoutReportsOnlyTheAppDataFoldersAppear) {
  PropagateStylesheet();
  // No table.css appears here: with no master, nothing is copied and only the folders are made.
  const std::map<std::string, std::string> expected = {
      {"AppData", "/"}, {"AppData/KDX", "/"}, {"AppData/KDX/Reports", "/"}};
  EXPECT_EQ(Snapshot(m_card.path()), expected);
}

TEST_F(Stylesheet, LinksOutOfTheTreeAreNeitherFollowedNorWrittenThrough) {
  TempDir outside;
  outside.Write("table.css", "outside file");
  outside.Write("folder/table.css", "outside folder");
  m_card.Write("Reports/table.css", "master");
  fs::create_directories(m_card / "Reports/A");
  fs::create_symlink(outside / "table.css", m_card / "Reports/A/table.css");
  fs::create_directory_symlink(outside / "folder", m_card / "Reports/linked");
  // A link back to Reports would make a walk that followed links loop forever.
  fs::create_directory_symlink(m_card / "Reports", m_card / "Reports/A/loop");

  PropagateStylesheet();

  // The outside file and folder keep their content, so no copy went through either link.
  EXPECT_EQ(outside.Read("table.css"), "outside file");
  EXPECT_EQ(outside.Read("folder/table.css"), "outside folder");
  EXPECT_EQ(m_card.Read("AppData/KDX/Reports/table.css"), "master");
}

TEST(ReplaceStylesheets, VisitsOnlyTheGivenFolderAndLeavesTheSourceAlone) {
  TempDir dir;
  dir.Write("src/table.css", "master");
  dir.Write("src/Sub/table.css", "old sub");
  dir.Write("other/table.css", "old other");
  dir.Write("other/Deep/table.css", "old deep");

  // The first argument supplies the master; only the second is walked.
  ReplaceStylesheets(dir / "src", dir / "other");
  EXPECT_EQ(dir.Read("other/table.css"), "master");  // the visited folder itself is not the source
  EXPECT_EQ(dir.Read("other/Deep/table.css"), "master");
  // The source's own subfolder is not walked, so its old copy stays.
  EXPECT_EQ(dir.Read("src/Sub/table.css"), "old sub");

  ReplaceStylesheets(dir / "src", dir / "missing");  // nothing to walk, nothing happens
  EXPECT_EQ(dir.Read("src/table.css"), "master");
}

}  // namespace
