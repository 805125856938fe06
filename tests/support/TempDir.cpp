/*
 * Creates a uniquely named folder below the system temporary folder, lets tests write, read and
 * test for files named relative to it, and removes it with all its contents on destruction.
 * ReadWholeFile reads any path and yields an empty string on failure. ScopedCurrentDir changes the
 * working directory and puts the previous one back on destruction.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace koru::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "koru-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, so pattern holds the created name
  // afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempDir::~TempDir() {
  // Each step takes an error_code, so the destructor never throws, even when removal fails.
  std::error_code ec;
  // Tests may leave read-only folders behind; make them writable so that they can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Symlinks are skipped because permissions follows links, and would otherwise change files
    // outside the folder.
    if (!it->is_symlink(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  // The iterator does not visit the root itself, so it is made writable separately.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(m_path, ec);
}

void TempDir::Write(const std::string& relative, const std::string& bytes) const {
  auto target = m_path / relative;
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream state after the write covers both a failed open and a failed write.
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

std::string TempDir::Read(const std::string& relative) const {
  std::ifstream in(m_path / relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + (m_path / relative).string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that fails to open yields an empty string, not an exception.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool TempDir::Exists(const std::string& relative) const {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link still counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(m_path / relative, ec));
}

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& dir)
    : m_previous(std::filesystem::current_path()) {
  // The previous directory is stored first; if changing to dir throws, the object is never built
  // and nothing is restored.
  std::filesystem::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ec;
  std::filesystem::current_path(m_previous, ec);
}

}  // namespace koru::test
