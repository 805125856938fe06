#include "platform/os/FileSystem.h"
#include "platform/os/FileBatch.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <set>
#include <vector>
#include <string>
#include <string_view>

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

constexpr std::string_view kTemporaryMark = ".tmp-";
// The longest name of one folder entry on the file systems a card carries.
constexpr std::size_t kNameMax = 255;
// What a temporary name holds besides its target's name: the leading '.', the mark, and three numbers
// of at most 10 digits (pid, counter, random part) joined by two dashes.
constexpr std::size_t kTemporaryExtra = 1 + kTemporaryMark.size() + 10 + 1 + 10 + 1 + 10;

// The part of a target's name that its temporary names carry: the whole name, or, when that would
// make the temporary name too long for the folder, its start cut at a character boundary. A file with
// a long (but valid) name can then be written all the same, and the cleanup finds its leftovers by
// the same cut.
std::string TargetPart(const std::string& name) {
  constexpr std::size_t kMax = kNameMax - kTemporaryExtra;
  if (name.size() <= kMax) return name;
  std::size_t end = kMax;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// A name no other writer in this or another process picks: pid, a per-process counter and a random
// part. O_EXCL makes a collision a retry instead of a shared file.
std::string TemporaryName(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::minstd_rand random{std::random_device{}()};
  return "." + TargetPart(target.filename().string()) + std::string(kTemporaryMark) +
         std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(random());
}

// Makes the rename itself durable; a folder that cannot be opened or synced (some file systems refuse)
// does not make the write fail, the content is already on the device.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// A fresh temporary file beside `path`, open for writing, with the permission bits of the file it
// will replace; -1 (errno set) when none can be made.
int CreateTemporaryFor(const std::filesystem::path& path, std::filesystem::path& temporary) {
  if (path.filename().empty()) {
    errno = EISDIR;
    return -1;
  }
  const std::filesystem::path folder = FolderOf(path);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder / TemporaryName(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return -1;
  }
  if (fd < 0) return -1;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) ::fchmod(fd, existing.st_mode & 07777);
  return fd;
}

// A new temporary file beside `path` holding exactly `bytes` (flushed to the device when `flush`),
// closed; false (errno set) with nothing left behind when it cannot be had.
bool WriteTemporaryFor(const std::filesystem::path& path, std::string_view bytes, bool flush,
                       std::filesystem::path& temporary) {
  const int fd = CreateTemporaryFor(path, temporary);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && (!flush || ::fsync(fd) == 0);
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    errno = saved;
  }
  return ok;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) noexcept {
  try {
    std::filesystem::path temporary;
    if (!WriteTemporaryFor(path, bytes, true, temporary)) return false;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
      const int saved = errno;
      ::unlink(temporary.c_str());
      errno = saved;
      return false;
    }
    SyncFolder(FolderOf(path));
    return true;
  } catch (...) {
    errno = ENOMEM;
    return false;
  }
}

AtomicFileBatch::~AtomicFileBatch() { Discard(); }

bool AtomicFileBatch::Stage(const std::filesystem::path& target, std::string_view bytes) noexcept {
  try {
    // A folder in the target's place would refuse the rename only at the commit, after the files
    // staged behind this one were reported written.
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
      errno = EISDIR;
      return false;
    }
    std::filesystem::path temporary;
    if (!WriteTemporaryFor(target, bytes, false, temporary)) return false;
    const std::filesystem::path key = target.lexically_normal();
    m_staged.push_back({key, std::move(temporary)});
    m_targets.insert(key);
    m_bytes += bytes.size();
    return true;
  } catch (...) {
    errno = ENOMEM;
    return false;
  }
}

std::optional<std::filesystem::path> AtomicFileBatch::StagedFile(const std::filesystem::path& target) const {
  const std::filesystem::path key = target.lexically_normal();
  for (auto it = m_staged.rbegin(); it != m_staged.rend(); ++it)
    if (it->target == key) return it->temporary;
  return std::nullopt;
}

bool AtomicFileBatch::TouchesStaged(const std::filesystem::path& target) const {
  if (m_targets.empty()) return false;
  for (std::filesystem::path p = target.lexically_normal(); !p.empty(); p = p.parent_path()) {
    if (m_targets.count(p)) return true;
    if (p == p.parent_path()) break;
  }
  return false;
}

namespace {

// Flushes the file systems that hold `folders` (one syncfs each); false (errno set) when a flush
// fails. A folder that is gone is skipped: what was to be renamed out of it fails on its own.
bool FlushFileSystemsOf(const std::vector<std::filesystem::path>& folders) {
  std::set<dev_t> flushed;
  for (const auto& folder : folders) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !flushed.insert(info.st_dev).second) continue;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    const bool ok = ::syncfs(fd) == 0;
    const int saved = errno;
    ::close(fd);
    if (!ok) {
      errno = saved;
      return false;
    }
  }
  return true;
}

}  // namespace

AtomicFileBatch::CommitResult AtomicFileBatch::Commit() noexcept {
  CommitResult result;
  if (m_staged.empty()) return result;
  try {
    std::vector<std::filesystem::path> stagedIn;
    for (const auto& s : m_staged)
      if (stagedIn.empty() || stagedIn.back() != FolderOf(s.temporary)) stagedIn.push_back(FolderOf(s.temporary));
    if (!FlushFileSystemsOf(stagedIn)) {
      result = {false, 0, errno};
    } else {
      std::vector<std::filesystem::path> folders;
      for (std::size_t i = 0; i < m_staged.size(); ++i) {
        if (::rename(m_staged[i].temporary.c_str(), m_staged[i].target.c_str()) != 0) {
          result = {false, i, errno};
          break;
        }
        if (folders.empty() || folders.back() != FolderOf(m_staged[i].target)) folders.push_back(FolderOf(m_staged[i].target));
      }
      // The renames made durable; the contents already are, so a failure here loses no file.
      FlushFileSystemsOf(folders);
    }
  } catch (...) {
    result = {false, 0, ENOMEM};
  }
  if (!result.ok) {
    for (std::size_t i = result.firstFailed; i < m_staged.size(); ++i) ::unlink(m_staged[i].temporary.c_str());
  }
  m_staged.clear();
  m_targets.clear();
  m_bytes = 0;
  return result;
}

void AtomicFileBatch::Discard() noexcept {
  for (const auto& s : m_staged) ::unlink(s.temporary.c_str());
  m_staged.clear();
  m_targets.clear();
  m_bytes = 0;
}

int RemoveStaleTemporaryFiles(const std::filesystem::path& path) noexcept {
  try {
    return RemoveStaleTemporaryFilesIn(path.parent_path(), {path.filename().string()});
  } catch (...) {
    return 0;
  }
}

int RemoveStaleTemporaryFilesIn(const std::filesystem::path& folder, const std::set<std::string>& names) noexcept {
  try {
    std::set<std::string> parts;
    for (const std::string& name : names) parts.insert(TargetPart(name));
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // Only names of the form TemporaryName makes: '.' target ".tmp-" digits '-' digits '-' digits.
      const size_t mark = name.rfind(kTemporaryMark);
      if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) continue;
      std::string_view rest(name);
      rest.remove_prefix(mark + kTemporaryMark.size());
      int dashes = 0;
      bool digitsOnly = !rest.empty();
      for (char c : rest) {
        if (c == '-') ++dashes;
        else if (c < '0' || c > '9') digitsOnly = false;
      }
      if (!digitsOnly || dashes != 2 || parts.count(name.substr(1, mark - 1)) == 0) continue;
      if (it->is_regular_file(ec) && !it->is_symlink(ec) && ::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
  } catch (...) {
    return 0;
  }
}

bool MarkExecutable(const std::filesystem::path& path) noexcept {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Executable for whoever may read it.
  mode_t mode = st.st_mode & 07777;
  mode |= (mode & 0444) >> 2;
  return ::chmod(path.c_str(), mode) == 0;
}

bool RenameNoReplace(const char* from, const char* to) noexcept {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the atomic form: check, then rename (only this program renames these).
  struct stat st {};
  if (::lstat(to, &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from, to) == 0;
}
