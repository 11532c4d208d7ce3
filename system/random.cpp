/*
 * Keeps one generator for the whole program: two tables of 17 words and two positions, where a
 * step replaces one word in each table and returns both new words. Drawing numbers or bytes and
 * copying the state out seed it first if nothing has yet. The state is shared without a lock, so
 * calls from several threads must be kept apart by the callers.
 */
#include "system/random.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

constexpr int TABLE_SIZE = 17;
constexpr uint32_t SEED_MULTIPLIER = 2891336453u;

struct Generator {
    uint32_t a[TABLE_SIZE];
    uint32_t b[TABLE_SIZE];
    int p1, p2;
    bool seeded;
};

Generator gen{};

uint32_t rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

struct StepResult {
    uint32_t z, y;
};

StepResult step() {
    uint32_t z = rotl(gen.a[gen.p1], 19) + gen.a[gen.p2];
    uint32_t y = rotl(gen.b[gen.p1], 27) + gen.b[gen.p2];
    gen.b[gen.p1] = z;
    gen.a[gen.p1] = y;
    // Both positions move down together and wrap, so the seeded distance stays: 0 and 10 become 16
    // and 9.
    gen.p1 = gen.p1 == 0 ? TABLE_SIZE - 1 : gen.p1 - 1;
    gen.p2 = gen.p2 == 0 ? TABLE_SIZE - 1 : gen.p2 - 1;
    return {z, y};
}

void seed_with(uint32_t s) {
    for (int i = 0; i < TABLE_SIZE; ++i) {
        s = s * SEED_MULTIPLIER + 1;
        gen.a[i] = s;
        s = s * SEED_MULTIPLIER + 1;
        gen.b[i] = s;
    }
    gen.p1 = 0;
    gen.p2 = 10;
    // The 31 discarded steps replace each of the 17 words in both tables at least once before a
    // result is used.
    for (int i = 0; i < 31; ++i) step();
}

// The first use of the generator seeds it from the clock and the calling thread.
void ensure_seeded() {
    if (gen.seeded) return;
    gen.seeded = true;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto clockPart =
        uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
    const auto threadPart = uint32_t(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    seed_with(clockPart ^ threadPart);
}

void put_le32(unsigned char* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

void random_seed(int32_t seed) {
    // Marks the generator as seeded; otherwise the next draw would seed from the clock over the
    // given seed.
    ensure_seeded();
    seed_with(uint32_t(seed));
}

int32_t random_int(int32_t max) {
    ensure_seeded();
    uint32_t z = step().z;
    if (max == -1) return int32_t(z);
    uint64_t range = uint64_t(uint32_t(max) + 1u);
    // Scales z to the range by taking the high half of the product: for max 5 the range is 6, and
    // z = 2147483648 gives 3.
    return int32_t(uint32_t((range * z) >> 32));
}

void random_bytes(void* buffer, int32_t length) {
    ensure_seeded();
    auto* out = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        StepResult r = step();
        unsigned char group[8];
        put_le32(group, r.y);
        put_le32(group + 4, r.z);
        // The unused bytes of the last group are dropped, so 10 bytes cost two steps, and two
        // calls for 5 do not give the same bytes as one for 10.
        int n = length < 8 ? length : 8;
        std::memcpy(out, group, size_t(n));
        out += n;
        length -= n;
    }
}

RandomState random_state() {
    ensure_seeded();
    RandomState state{};
    std::memcpy(state.a, gen.a, sizeof state.a);
    std::memcpy(state.b, gen.b, sizeof state.b);
    state.p1 = gen.p1;
    state.p2 = gen.p2;
    return state;
}

int set_random_state(const RandomState& state) {
    if (state.p1 < 0 || state.p1 >= TABLE_SIZE || state.p2 < 0 || state.p2 >= TABLE_SIZE) return 0;
    std::memcpy(gen.a, state.a, sizeof gen.a);
    std::memcpy(gen.b, state.b, sizeof gen.b);
    gen.p1 = state.p1;
    gen.p2 = state.p2;
    gen.seeded = true;
    return 1;
}
