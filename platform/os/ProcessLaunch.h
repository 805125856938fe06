#pragma once
// Starting other programs: the document viewer for a saved file, and the replacement executable after
// a client update. Programs are started directly with an argument vector, never through a command
// interpreter, so no text from outside can change what runs. The started program runs on its own; the
// caller does not wait for it.
#include <functional>
#include <string>
#include <vector>

// Starts `program` with `args` (argv[1] onwards) and reports whether it started. `program` without a
// '/' is looked up in the executable search path, with a '/' it is that file.
using ProcessLauncher =
    std::function<bool(const std::string& program, const std::vector<std::string>& args)>;

// Routes every start below through `launcher` instead of the system, so that tests can watch the calls;
// an empty function restores the system's. Not meant for concurrent use with the calls below.
void SetProcessLauncherForTesting(ProcessLauncher launcher);

// Opens the document at `path` (UTF-8) with the program the desktop associates with its type (the
// shell's "open"). The path is made absolute first, so that a file name cannot be taken for an option
// or a URL. True when the opener was started; what the viewer does afterwards is not known.
bool ShellOpenDocument(const std::string& path);

// Starts the executable file `path` (UTF-8) with the single argument `argument`. A relative path names
// a file below the working directory, never one found in the search path. True when it started.
bool StartExecutable(const std::string& path, const std::string& argument);
