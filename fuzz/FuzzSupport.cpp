/*
 * Provides the shared fuzz helpers. A failed check prints where and why, then aborts. The scratch
 * root is made once with mkdtemp and removed at exit by a handler that first moves the working
 * directory out of it. EnterScratchFolder enters a subfolder once per process, the whole-file
 * helpers throw on failure, and Printable escapes bytes for check messages.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace koru::fuzz {

void Fail(const char* file, int line, const char* condition, const std::string& what) {
  std::fprintf(stderr, "\n%s:%d: check failed: %s\n  %s\n", file, line, condition, what.c_str());
  // Flushed before abort so the message is never lost in a buffer.
  std::fflush(stderr);
  std::abort();
}

namespace {

std::filesystem::path MakeScratchRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "koru-fuzz-XXXXXX").string();
  // mkdtemp rewrites the six X's in place, so the pattern must be a writable string.
  if (!::mkdtemp(pattern.data())) Fail(__FILE__, __LINE__, "mkdtemp", "no scratch folder can be made");
  return std::filesystem::path(pattern);
}

void RemoveScratchRoot() {
  std::error_code ec;
  // After EnterScratchFolder the working directory lies inside the root, so it is left first;
  // errors are ignored at exit.
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
  std::filesystem::remove_all(ScratchRoot(), ec);
}

}  // namespace

const std::filesystem::path& ScratchRoot() {
  static const std::filesystem::path root = MakeScratchRoot();
  // Registered once the path is made, so that it runs before the path itself is destroyed at exit.
  static const bool removedAtExit = std::atexit(RemoveScratchRoot) == 0;
  (void)removedAtExit;
  return root;
}

void EnterScratchFolder(const std::filesystem::path& relative) {
  // Runs once only: a later call with another relative path changes nothing.
  static const bool entered = [&] {
    const std::filesystem::path folder = ScratchRoot() / relative;
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    return true;
  }();
  (void)entered;
}

void EmptyFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
}

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

std::string Printable(std::string_view bytes, std::size_t limit) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // Backslash is escaped too, so every backslash in the output starts an escape: byte 0x5C
    // prints as \x5C.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  // With the default limit 64, a 100-byte input shows 64 bytes, then "... (100 bytes)".
  if (bytes.size() > limit) text += "... (" + std::to_string(bytes.size()) + " bytes)";
  return text;
}

}  // namespace koru::fuzz
