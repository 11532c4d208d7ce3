// The program clock and sleeping. elapsed_ms counts milliseconds from the whole second in which
// it was first read, so its first value lies between 0 and 999. The clock can be held: while it
// is held it reads the same value, and after it is let go it goes on from that value, so the
// time it was held never shows in any difference of two readings.
#pragma once

#include <cstdint>

// Milliseconds on the program clock.
int32_t elapsed_ms();
// The same clock in microseconds, not wrapped: elapsed_ms is this reading divided by 1000.
int64_t elapsed_us();

// Sleeps the calling thread for ms milliseconds (nothing for 0 or less). A sleep cut short by a
// signal is not resumed.
void delay_ms(int32_t ms);
// The same in microseconds.
void delay_us(int64_t us);

// Holds the clock at its current reading; a second hold changes nothing.
void hold_clock();
// Lets a held clock run again from the value it was held at; nothing when it is not held.
void release_clock();
bool clock_held();
