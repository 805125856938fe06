#pragma once
// What the fault tests share: a card folder's whole content as a value (to show that nothing changed
// or that every file is one of two versions), the temporary files that an interrupted write leaves,
// and file systems mounted over a card (one that fills up, one that is write-protected).
#include <errno.h>
#include <string.h>
#include <sys/mount.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/TempDir.h"

namespace koru::test {

// Every regular file below `root`, by its path relative to root ('/' separators), with its bytes.
// Folders are listed too, with the value "<folder>", so that a created folder counts as a change.
inline std::map<std::string, std::string> FolderContent(const std::filesystem::path& root) {
  std::map<std::string, std::string> content;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string relative = it->path().lexically_relative(root).generic_string();
    if (it->is_directory(ec)) {
      content[relative] = "<folder>";
    } else {
      content[relative] = koru::test::ReadWholeFile(it->path());
    }
  }
  return content;
}

// The names that WriteFileAtomically gives its temporary files (".<name>.tmp-<pid>-<n>-<random>"),
// found anywhere below `root`, relative to it.
inline std::vector<std::string> TemporaryFilesBelow(const std::filesystem::path& root) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".") && name.find(".tmp-") != std::string::npos)
      found.push_back(it->path().lexically_relative(root).generic_string());
  }
  return found;
}

// A file system mounted over a folder for the object's life. Mounting needs the right to (root with
// CAP_SYS_ADMIN, as the CI runs); without it Mounted() is false and Why() says what the system
// answered. The mount hides the folder's earlier content. A process whose working directory is that
// folder keeps seeing the hidden folder until it changes into it again. Unmounting is lazy, so a
// test that still stands in the folder does not keep it mounted.
class ScopedMount {
 public:
  // A tmpfs with the given options ("size=256k", "nr_inodes=8"): a card that fills up.
  static ScopedMount Tmpfs(const std::filesystem::path& folder, const std::string& options) {
    ScopedMount mount(folder);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0) mount.m_mounted = true;
    else mount.m_why = ::strerror(errno);
    return mount;
  }

  // The folder bound onto itself, read-only: a write-protected card, which even root cannot write.
  static ScopedMount ReadOnly(const std::filesystem::path& folder) {
    ScopedMount mount(folder);
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      mount.m_why = ::strerror(errno);
      return mount;
    }
    mount.m_mounted = true;
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      mount.m_why = ::strerror(errno);
      mount.Unmount();
    }
    return mount;
  }

  ScopedMount(ScopedMount&& other) noexcept
      : m_folder(std::move(other.m_folder)), m_mounted(other.m_mounted), m_why(std::move(other.m_why)) {
    other.m_mounted = false;
  }
  ScopedMount& operator=(ScopedMount&&) = delete;
  ~ScopedMount() { Unmount(); }

  bool Mounted() const { return m_mounted; }
  const std::string& Why() const { return m_why; }

  void Unmount() {
    if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
    m_mounted = false;
  }

 private:
  explicit ScopedMount(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  std::filesystem::path m_folder;
  bool m_mounted = false;
  std::string m_why;
};

}  // namespace koru::test
