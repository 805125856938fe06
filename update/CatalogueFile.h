#pragma once
// "ver.dat" in the working directory (the card's root): the file list of the last update run that
// fetched files, as raw in-memory FileEntry records with no header or trailer. The next run judges
// records with a non-zero catalogueCheck against it.
#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>

#include "update/FileEntry.h"

inline constexpr char kCatalogueName[] = "ver.dat";

// An open catalogue, or none. Closing it (destructor, Close or assignment) releases the file; the run
// closes it before it saves a new one.
class CatalogueFile {
 public:
  CatalogueFile() = default;
  explicit CatalogueFile(std::FILE* file) : m_file(file) {}
  ~CatalogueFile() { Close(); }
  CatalogueFile(CatalogueFile&& other) noexcept : m_file(other.m_file) { other.m_file = nullptr; }
  CatalogueFile& operator=(CatalogueFile&& other) noexcept;
  CatalogueFile(const CatalogueFile&) = delete;
  CatalogueFile& operator=(const CatalogueFile&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  explicit operator bool() const { return IsOpen(); }
  void Close();
  std::FILE* Handle() const { return m_file; }

 private:
  std::FILE* m_file = nullptr;
};

// Opens "ver.dat" for binary reading. A missing or unreadable file gives a closed handle, which is no
// error: every record that asks for the catalogue then needs its file.
CatalogueFile OpenCatalogue();

// The first catalogue record whose path equals the record's whole path or its base name, compared
// byte for byte (so case matters). Later records with the same path are never looked at. Reads from
// the start on every call; an incomplete last record is ignored. Empty when the handle is closed or
// nothing matches.
std::optional<FileEntry> FindInCatalogue(CatalogueFile& catalogue, const FileEntry& record);

// Replaces "ver.dat" with the list, records unchanged from memory (so `size` in host order). The new
// content goes to a temporary file beside it, reaches the device, and only then is renamed over
// "ver.dat": a reader, or a card pulled out halfway, sees the old catalogue or the complete new one.
// On false the old catalogue (or its absence) is untouched and no temporary file is left.
bool SaveCatalogue(std::span<const FileEntry> list);
