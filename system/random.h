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

// The generator's whole state: its two tables and two positions. Taking it seeds an unseeded
// generator first, as any other use does, so a state taken and later put back continues the
// same sequence exactly.
struct RandomState {
    uint32_t a[17];
    uint32_t b[17];
    int32_t p1, p2;
};
RandomState random_state();
// Puts a state back; returns 0 and changes nothing when a position is outside 0..16.
int set_random_state(const RandomState& state);
