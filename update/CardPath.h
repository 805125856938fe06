#pragma once
// Paths of the card as the tool and the server write them: UTF-8, relative to the card's root (the
// working directory), folders separated by backslashes. They stay in that form in every record and
// text; only a file-system call sees them converted.
#include <filesystem>
#include <string_view>

// The file-system path for a card path: each backslash becomes '/', which every platform we build for
// reads as a separator; the bytes are otherwise taken as UTF-8. A relative card path stays relative.
std::filesystem::path CardPathToFs(std::string_view cardPath);
