#pragma once
// The executable's life across a client update, on the main thread.

// Started under another name than its own (as the downloaded replacement), the program takes its own
// name: the old executable is renamed aside, this one renamed into place, and the old one removed.
// A rename that fails leaves every name as it was. Waits 500 ms first so that the previous process,
// which started this one, has ended. Reports nothing.
void ReplaceSelfAtStart();

// Starts the downloaded replacement with "/e" when it carries a valid code signature of the maker;
// an unsigned or altered file is never run. Reports nothing.
void StartReplacementExecutable();
