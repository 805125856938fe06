#pragma once
// The fixed names of the program's executable on the card during a self-replacement: its own name, a
// downloaded replacement, and the previous executable while the two are swapped. Relative to the
// working directory, the card's root.
#if defined(_WIN32)
inline constexpr char kOwnExecutableName[] = "koru-7.exe";
inline constexpr char kNewExecutableName[] = "new_koru-7.exe";
inline constexpr char kOldExecutableName[] = "old_koru-7.exe";
#else
inline constexpr char kOwnExecutableName[] = "koru-7";
inline constexpr char kNewExecutableName[] = "new_koru-7";
inline constexpr char kOldExecutableName[] = "old_koru-7";
#endif
