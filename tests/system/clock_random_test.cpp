#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <set>

#include "system/clock.h"
#include "system/random.h"

namespace {

TEST(Clock, StartsWithinTheFirstSecondAndDelaysAtLeastTheAskedTime) {
    int32_t first = elapsed_ms();
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 999);
    delay_ms(30);
    EXPECT_GE(elapsed_ms() - first, 30);
    // Nothing to wait for: these return at once and must not hang.
    delay_ms(0);
    delay_ms(-5);
}

TEST(Clock, AHeldClockStandsStillAndGoesOnFromWhereItStood) {
    const int32_t before = elapsed_ms();
    hold_clock();
    const int32_t stood = elapsed_ms();
    EXPECT_GE(stood, before);
    EXPECT_TRUE(clock_held());
    delay_ms(40);
    EXPECT_EQ(elapsed_ms(), stood);
    hold_clock();  // a second hold keeps the first one's value
    delay_ms(10);
    EXPECT_EQ(elapsed_ms(), stood);

    // Let go, the clock runs from where it stood: it advances by no more than the time that
    // passed since, measured on a clock of its own, and never shows the 50 ms it was held.
    const auto released = std::chrono::steady_clock::now();
    release_clock();
    EXPECT_FALSE(clock_held());
    delay_ms(20);
    const int32_t after = elapsed_ms();
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - released);
    EXPECT_GE(after - stood, 20);
    EXPECT_LE(after - stood, since.count() + 1);
    release_clock();  // not held: nothing changes
    EXPECT_GE(elapsed_ms(), after);
}

// Reference values worked out by hand from the generator's definition (seeding, 31 discarded
// steps, the two rotations and the falling positions).
TEST(Random, SeededSequenceMatchesTheGeneratorBitForBit) {
    random_seed(12345);
    const std::array<int32_t, 4> raw = {1198861701, -1243164792, -1449791803, 1465537006};
    for (int32_t expected : raw) EXPECT_EQ(random_int(-1), expected);

    random_seed(12345);
    const std::array<int32_t, 6> ranged = {53, 137, 127, 65, 112, 53};
    for (int32_t expected : ranged) EXPECT_EQ(random_int(192), expected);
}

TEST(Random, ReseedingRepeatsTheSequenceFromItsStart) {
    random_seed(99);
    std::array<int32_t, 20> first{};
    for (auto& v : first) v = random_int(-1);
    random_seed(99);
    for (int32_t v : first) EXPECT_EQ(random_int(-1), v);
}

TEST(Random, RangesAreInclusive) {
    random_seed(1);
    std::set<int32_t> seen192, seen1;
    int zeros = 0;
    for (int i = 0; i < 20000; ++i) {
        int32_t v = random_int(192);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 192);
        seen192.insert(v);
        int32_t bit = random_int(1);
        ASSERT_TRUE(bit == 0 || bit == 1);
        zeros += bit == 0;
        ASSERT_EQ(random_int(0), 0);
    }
    EXPECT_EQ(seen192.size(), 193u);  // every value, 192 included
    EXPECT_GT(zeros, 9000);
    EXPECT_LT(zeros, 11000);
}

TEST(Random, BytesComeEightPerStepWithTheRemainderFromOneMoreStep) {
    random_seed(-7);
    unsigned char bytes[11] = {};
    random_bytes(bytes, 11);
    const unsigned char expected[11] = {16, 204, 131, 106, 239, 84, 239, 118, 147, 5, 238};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
    // The remainder used a whole step: the next 8 bytes start a fresh group.
    random_seed(-7);
    unsigned char sixteen[24] = {};
    random_bytes(sixteen, 24);
    unsigned char after[8] = {};
    random_seed(-7);
    random_bytes(bytes, 11);
    random_bytes(after, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(after[i], sixteen[16 + i]);
}

}  // namespace
