#pragma once
// Where the running program lives. The program is kept in the root of the scan tool's card, so the
// folder that holds it is the card's root.
#include <string>
#include <string_view>

// The running executable's full path, UTF-8; empty when the system cannot tell.
std::string GetModuleFilePath();
// The same path as a wide string.
std::wstring GetModuleFilePathW();

// The root of the card that holds the program at `modulePath`, ending in the path separator, so that a
// folder name can be appended directly ("logs"). On POSIX that is the folder holding the executable;
// on Windows the drive ("E:\"). Empty when `modulePath` is empty or names no folder.
std::wstring DriveRootOf(std::wstring_view modulePath);
// DriveRootOf(GetModuleFilePathW()).
std::wstring GetProgramDriveRoot();
