#pragma once
// Propagation of the reports' master stylesheet "Reports\table.css" after an update fetched a new one.
// Works with full paths made from the working directory and never changes that directory, which every
// thread shares. Nothing here is reported or affects the update's outcome.
#include <filesystem>

// Copies the master over every "table.css" in the folders strictly below "Reports", creates
// "AppData", "AppData\KDX" and "AppData\KDX\Reports" when missing, and copies the master to
// "AppData\KDX\Reports\table.css". Each copy replaces its file whole, as the fetched files do. Failures
// are ignored one by one.
void PropagateStylesheet();

// Walks `folder` and everything below it, depth first in the file system's order, copying
// `sourceFolder`/table.css over each file named exactly "table.css" (case-sensitive) except in
// `sourceFolder` itself. No folder gains a stylesheet it did not have. Symbolic links are neither
// followed nor written through, so the walk stays inside the tree it was given. A missing or
// unlistable folder is skipped.
void ReplaceStylesheets(const std::filesystem::path& sourceFolder, const std::filesystem::path& folder);
