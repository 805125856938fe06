#pragma once
// A short busy wait before a blocking one, for hand-overs between two threads that answer each other
// within microseconds, thousands of times in a row (a worker reporting each file of a long list to
// the window): there, putting a thread to sleep and waking it costs more than the wait itself.
#include <chrono>

// True as soon as done() holds; false when it still does not after `limit`.
template <class Condition>
bool SpinUntil(Condition done, std::chrono::microseconds limit = std::chrono::microseconds(50)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (unsigned i = 0;; ++i) {
    if (done()) return true;
    if ((i & 63) == 63 && std::chrono::steady_clock::now() >= deadline) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}
