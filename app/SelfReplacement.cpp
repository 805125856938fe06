/*
 * Lets a downloaded replacement executable take the program's own name when it starts, and starts
 * that replacement after a client update. All names are relative, so the files are renamed within
 * the working directory.
 */
#include "app/SelfReplacement.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/CodeSignature.h"
#include "platform/os/ExecutableNames.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ModulePath.h"
#include "platform/os/ProcessLaunch.h"
#include "platform/os/Sleep.h"

namespace {

#if defined(_WIN32)
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

}  // namespace

void ReplaceSelfAtStart() {
  const std::string modulePath = GetModuleFilePath();
  if (modulePath.size() < 10) return;
  const size_t slash = modulePath.rfind(kPathSeparator);
  // Without a separator the whole path is taken as the base name.
  const std::string baseName = slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
  // Started under its own name, there is nothing to replace.
  if (baseName == kOwnExecutableName) return;
  SleepMilliseconds(500);
  // A leftover "old" executable from an earlier attempt makes the first rename fail, so that nothing
  // is overwritten and no name changes.
  if (!RenameNoReplace(kOwnExecutableName, kOldExecutableName)) return;
  if (!RenameNoReplace(baseName.c_str(), kOwnExecutableName)) {
    // Puts the old executable back under its own name.
    RenameNoReplace(kOldExecutableName, kOwnExecutableName);
  } else {
    // The old file is removed only after both renames succeeded.
    std::remove(kOldExecutableName);
  }
}

void StartReplacementExecutable() {
  if (!VerifyCodeSignature(kNewExecutableName)) return;
  // The framework's parser strips the slash, so the new process sees e, sets m_bClientUpdated, and
  // renames itself and runs at start.
  StartExecutable(kNewExecutableName, "/e");
}
