// Seedable pseudo-random numbers: the two-table lagged generator RANROT type W, reproduced bit
// for bit so that a seeded sequence is the same on every run. The generator seeds itself from
// the clock on first use unless random_seed comes first.
#pragma once

#include <cstdint>

// Restarts the sequence from the given seed.
void random_seed(int32_t seed);

// An integer from 0 to max inclusive (random_int(0) is always 0); for max = -1 the 32 raw bits
// of one step.
int32_t random_int(int32_t max);

// Fills length bytes with generator output, eight bytes per step.
void random_bytes(void* buffer, int32_t length);
