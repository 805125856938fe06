/*
 * Owns the FILE handle of the catalogue, finds records in it by path, and replaces it as a whole
 * file.
 */
#include "update/CatalogueFile.h"

#include <string_view>

#include "platform/os/FileSystem.h"

CatalogueFile& CatalogueFile::operator=(CatalogueFile&& other) noexcept {
  // Without this check, moving an object into itself would close its file and leave it empty.
  if (this != &other) {
    Close();
    m_file = other.m_file;
    other.m_file = nullptr;
  }
  return *this;
}

void CatalogueFile::Close() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
}

CatalogueFile OpenCatalogue() { return CatalogueFile(std::fopen(kCatalogueName, "rb")); }

std::optional<FileEntry> FindInCatalogue(CatalogueFile& catalogue, const FileEntry& record) {
  std::FILE* file = catalogue.Handle();
  // Rewinding on each call lets lookups come in any order.
  if (!file || std::fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
  const std::string_view wholePath = EntryPath(record);
  const std::string_view baseName = EntryBaseName(record);
  FileEntry candidate;
  // A short read, such as an incomplete last record, ends the scan.
  while (std::fread(&candidate, 1, sizeof candidate, file) == sizeof candidate) {
    const std::string_view path = EntryPath(candidate);
    // A catalogue entry written as a bare name also matches: "doc\a.txt" matches an entry "a.txt".
    if (path == wholePath || path == baseName) return candidate;
  }
  return std::nullopt;
}

bool SaveCatalogue(std::span<const FileEntry> list) {
  const std::string_view bytes(reinterpret_cast<const char*>(list.data()), list.size_bytes());
  return WriteFileAtomically(kCatalogueName, bytes);
}
