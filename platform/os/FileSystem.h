#pragma once
// File-system helpers shared by the features that write onto the card.
#include <filesystem>
#include <string_view>

// Replaces (or creates) `path` with exactly `bytes`, so that a reader sees either the old content or
// the complete new one, never a partial file. The bytes go to a fresh temporary file in the same
// folder, are flushed to the device, and only then renamed over the target. On any failure the
// temporary file is removed, the target is left as it was, and the result is false; errno tells why.
// A replaced file keeps its permission bits; a new one gets the usual ones for a created file.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) noexcept;
