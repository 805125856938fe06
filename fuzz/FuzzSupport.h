#pragma once
// What the fuzz targets share: a check that stops the process when a property fails, and a private
// scratch folder for the targets that read or write files.
//
// A failed check aborts, which libFuzzer reports as a crash with the input that caused it, and which
// fails the corpus replay among the tests. Checks are never compiled out.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition, what)                                                   \
  do {                                                                                \
    if (!(condition)) ::koru::fuzz::Fail(__FILE__, __LINE__, #condition, (what));     \
  } while (false)

namespace koru::fuzz {

[[noreturn]] void Fail(const char* file, int line, const char* condition, const std::string& what);

// A folder of the process's own below the system's temporary folder, made on first use and removed
// with everything in it when the process exits normally.
const std::filesystem::path& ScratchRoot();

// Makes ScratchRoot()/relative the working directory, the first time only. Targets call it from
// LLVMFuzzerTestOneInput rather than from LLVMFuzzerInitialize: inputs named on the command line with
// relative paths are read before the first call.
void EnterScratchFolder(const std::filesystem::path& relative);

// Removes everything inside folder (made when missing); the folder itself stays.
void EmptyFolder(const std::filesystem::path& folder);

std::string ReadWholeFile(const std::filesystem::path& file);
void WriteWholeFile(const std::filesystem::path& file, std::string_view bytes);

// Up to the first limit bytes in a readable form, for the message of a failed check.
std::string Printable(std::string_view bytes, std::size_t limit = 64);

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace koru::fuzz
