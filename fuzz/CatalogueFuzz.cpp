// The lookup in "ver.dat": FindInCatalogue over a fuzzed catalogue file in a scratch folder.
//
// Input: the list record in its memory form (the first 284 bytes, NUL-padded when shorter), then the
// bytes of "ver.dat".
//
// Beyond "no crash": the record found is the first whole catalogue record whose path, up to its NUL
// (at most 248 bytes), equals the list record's whole path or its base name byte for byte; nothing is
// found when no record matches or only an incomplete last record would; a second lookup on the same
// handle finds the same record (each lookup reads from the start).
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "update/CatalogueFile.h"

namespace {

std::string_view PathOf(const char* bytes) {
  return std::string_view(bytes, strnlen(bytes, kFileEntryPathSize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  koru::fuzz::EnterScratchFolder("card");
  FileEntry record;
  std::memset(&record, 0, sizeof record);
  std::memcpy(&record, data, std::min(size, sizeof record));
  const std::string_view catalogue =
      size > sizeof record ? koru::fuzz::AsText(data + sizeof record, size - sizeof record) : std::string_view();
  koru::fuzz::WriteWholeFile(kCatalogueName, catalogue);

  // The expected match, found by walking the bytes.
  const std::string_view whole = PathOf(record.path.data());
  const std::size_t slash = whole.rfind('\\');
  const std::string_view base = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
  const char* expected = nullptr;
  for (std::size_t at = 0; at + kFileEntrySize <= catalogue.size() && !expected; at += kFileEntrySize) {
    const std::string_view path = PathOf(catalogue.data() + at);
    if (path == whole || path == base) expected = catalogue.data() + at;
  }

  CatalogueFile file = OpenCatalogue();
  FUZZ_CHECK(file.IsOpen(), "ver.dat was written but cannot be opened");
  for (int round = 0; round < 2; ++round) {
    const std::optional<FileEntry> found = FindInCatalogue(file, record);
    const std::string what = "looking up " + koru::fuzz::Printable(whole) + " (round " + std::to_string(round) + ")";
    FUZZ_CHECK(found.has_value() == (expected != nullptr), what);
    if (found)
      FUZZ_CHECK(std::memcmp(&*found, expected, kFileEntrySize) == 0,
                 what + ": not the first matching record, or not its bytes");
  }
  file.Close();
  const std::optional<FileEntry> closed = FindInCatalogue(file, record);
  FUZZ_CHECK(!closed, "a closed catalogue finds nothing");
  return 0;
}
