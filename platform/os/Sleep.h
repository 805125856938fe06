#pragma once
// Blocks the calling thread for at least `milliseconds`.
void SleepMilliseconds(unsigned milliseconds);
