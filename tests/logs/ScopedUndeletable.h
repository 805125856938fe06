#pragma once
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace koru::test {

// Makes one file impossible to delete for the object's life, whatever the process's privileges: the
// file is marked immutable where the process may do that (root, as in a container), otherwise its
// folder loses its write permission, which is enough for an unprivileged process. Use it on a file that
// is alone in its folder, so that both ways refuse the same deletions.
class ScopedUndeletable {
 public:
  explicit ScopedUndeletable(std::filesystem::path file) : m_file(std::move(file)) {
    if (SetImmutable(true)) {
      m_immutable = true;
    } else {
      m_folderPerms = std::filesystem::status(m_file.parent_path()).permissions();
      std::filesystem::permissions(m_file.parent_path(),
                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
  }
  ~ScopedUndeletable() {
    std::error_code ec;
    if (m_immutable)
      SetImmutable(false);
    else
      std::filesystem::permissions(m_file.parent_path(), m_folderPerms, ec);
  }
  ScopedUndeletable(const ScopedUndeletable&) = delete;
  ScopedUndeletable& operator=(const ScopedUndeletable&) = delete;

 private:
  bool SetImmutable(bool on) const {
    const int fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
  }

  std::filesystem::path m_file;
  bool m_immutable = false;
  std::filesystem::perms m_folderPerms = std::filesystem::perms::none;
};

}  // namespace koru::test
