// The program clock and sleeping. elapsed_ms counts milliseconds from the whole second in which
// it was first read, so its first value lies between 0 and 999.
#pragma once

#include <cstdint>

// Milliseconds on the program clock.
int32_t elapsed_ms();

// Sleeps the calling thread for ms milliseconds (nothing for 0 or less). A sleep cut short by a
// signal is not resumed.
void delay_ms(int32_t ms);
