#pragma once
// Many files written onto one card, each appearing under its name only when complete (as
// WriteFileAtomically does), but flushed to the device together. A flush costs a journal commit; two
// per file (the file, then its folder) are most of the time a pass over thousands of small files
// spends. A batch pays one flush before its renames and one after, however many files it holds.
//
// Stage writes the bytes to a fresh temporary file beside the target (named as WriteFileAtomically
// names them, so RemoveStaleTemporaryFiles finds what a killed process left); the target is untouched.
// Commit flushes every staged file, renames each over its target in the order staged and flushes the
// renames. Whatever is still staged when the batch is discarded or destroyed is removed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

class AtomicFileBatch {
 public:
  AtomicFileBatch() = default;
  AtomicFileBatch(const AtomicFileBatch&) = delete;
  AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;
  ~AtomicFileBatch();

  // False (errno set) when the temporary file cannot be made or written, or the target is a folder;
  // nothing of this file is left behind then. Staging a target again replaces what was staged for it.
  bool Stage(const std::filesystem::path& target, std::string_view bytes) noexcept;

  // The temporary file that holds what is staged for `target`, to be read before Commit.
  std::optional<std::filesystem::path> StagedFile(const std::filesystem::path& target) const;
  // Whether `target`, or a folder on its way, is staged (the target must then be committed first to
  // be seen on the card as it is meant to be).
  bool TouchesStaged(const std::filesystem::path& target) const;

  std::size_t StagedFiles() const { return m_staged.size(); }
  std::uint64_t StagedBytes() const { return m_bytes; }

  struct CommitResult {
    bool ok = true;
    std::size_t firstFailed = 0;  // position in staging order of the first file not put in place
    int error = 0;                // errno of that failure
  };
  // On failure the files before firstFailed are in place and the rest are removed; on success or
  // failure the batch is empty afterwards.
  CommitResult Commit() noexcept;
  // Removes every staged file; no target changes.
  void Discard() noexcept;

 private:
  struct Staged {
    std::filesystem::path target;     // lexically normal
    std::filesystem::path temporary;
  };
  std::vector<Staged> m_staged;
  std::set<std::filesystem::path> m_targets;
  std::uint64_t m_bytes = 0;
};
