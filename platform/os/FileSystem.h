#pragma once
// File-system helpers shared by the features that write onto the card.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

// Replaces (or creates) `path` with exactly `bytes`, so that a reader sees either the old content or
// the complete new one, never a partial file. The bytes go to a fresh temporary file in the same
// folder, are flushed to the device, and only then renamed over the target. On any failure the
// temporary file is removed, the target is left as it was, and the result is false; errno tells why.
// A replaced file keeps its permission bits; a new one gets the usual ones for a created file.
// The temporary file is named ".<name>.tmp-<pid>-<n>-<random>", with <name> cut short when the whole
// would not fit in one folder entry, so that any name the folder takes can be written.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) noexcept;

// Removes what an interrupted WriteFileAtomically of `path` left behind: the temporary files beside it
// that were meant to become `path`. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& path) noexcept;

// The same for the files of `folder` named in `names`, in one look at the folder however many files
// it holds.
int RemoveStaleTemporaryFilesIn(const std::filesystem::path& folder, const std::set<std::string>& names) noexcept;

// Lets the file be run as a program (a downloaded executable); true on success.
bool MarkExecutable(const std::filesystem::path& path) noexcept;

// Renames `from` to `to` (names relative to the working directory) only when nothing is called `to`
// yet; an existing `to` makes it fail (false) and leaves both names as they were.
bool RenameNoReplace(const char* from, const char* to) noexcept;
