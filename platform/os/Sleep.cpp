/*
 * Wraps the standard thread sleep so callers pass a plain millisecond count.
 */
#include "platform/os/Sleep.h"

#include <chrono>
#include <thread>

void SleepMilliseconds(unsigned milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
