#pragma once
#include <filesystem>
#include <string>

namespace koru::test {

// A fresh folder below the system's temporary folder, removed with everything in it when the object
// goes. Tests use it as the card's root.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::filesystem::path m_path;
};

// The whole content of a file anywhere; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// Changes the process's working directory for the object's life; the card's files are named relative
// to it.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::filesystem::path& dir);
  ~ScopedCurrentDir();

 private:
  std::filesystem::path m_previous;
};

}  // namespace koru::test
