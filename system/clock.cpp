#include "system/clock.h"

#include <ctime>

namespace {
// Whole seconds of the first reading; 0 until then.
int64_t clockBase = 0;
// Microseconds the clock was held in all, and the raw reading it is held at.
int64_t heldTotal = 0;
int64_t heldAt = 0;
bool held = false;

// Microseconds since the whole second of the first reading, held time included.
int64_t raw_us() {
    // A monotonic source, so that a change of the wall clock cannot make time jump or run back.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const int64_t seconds = ts.tv_sec;
    if (clockBase == 0) clockBase = seconds;
    return (seconds - clockBase) * 1000000 + ts.tv_nsec / 1000;
}
}  // namespace

int64_t elapsed_us() {
    return (held ? heldAt : raw_us()) - heldTotal;
}

int32_t elapsed_ms() {
    // After about 24.8 days the count wraps around like any 32-bit millisecond clock; the
    // game only ever compares differences of two readings.
    return int32_t(uint32_t(elapsed_us() / 1000));
}

void delay_ms(int32_t ms) {
    if (ms <= 0) return;
    timespec ts{};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    nanosleep(&ts, nullptr);
}

void delay_us(int64_t us) {
    if (us <= 0) return;
    timespec ts{};
    ts.tv_sec = time_t(us / 1000000);
    ts.tv_nsec = long(us % 1000000) * 1000L;
    nanosleep(&ts, nullptr);
}

void hold_clock() {
    if (held) return;
    heldAt = raw_us();
    held = true;
}

void release_clock() {
    if (!held) return;
    heldTotal += raw_us() - heldAt;
    held = false;
}

bool clock_held() {
    return held;
}
