/*
 * Tests a table that keeps fixed-size objects under either a number the caller picks or a handle
 * the table hands out. Each test gets a fresh table from the fixture, fills it through make_thing
 * and reads it back with lookup. The table calls release_thing for objects it drops, and the ids
 * logged there show which went and in what order.
 */
#include "display/registry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Thing {
    int32_t tag;  // non-zero while live
    int32_t value;
};

// Global because the release callback is handed an id alone and has to find the table and the log
// by itself.
ObjectTable* gTable = nullptr;
std::vector<ObjectId> gReleased;

void release_thing(ObjectId id) {
    // An id that names nothing live is left out of the log, so gReleased counts real releases
    // only.
    if (!lookup(gTable, id)) return;
    gReleased.push_back(id);
    release(gTable, id);
}

ObjectId make_thing(ObjectId id, int value) {
    ObjectId handle = 0;
    auto* t = obtain_as<Thing>(gTable, id, &handle);
    if (!t) return 0;
    t->tag = 1;
    t->value = value;
    return handle;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTable = create_table(sizeof(Thing), 64, release_thing);
        gReleased.clear();
    }
    void TearDown() override { destroy_table(gTable); }
};

TEST_F(RegistryTest, NumbersUseTheirSlotAndGrowByTheStep) {
    EXPECT_EQ(make_thing(5, 50), 5);
    EXPECT_EQ(table_capacity(gTable), 64);
    EXPECT_EQ(make_thing(70, 700), 70);
    // 70 lies past the 64 slots, so the table grows to 70 + 64 = 134.
    EXPECT_EQ(table_capacity(gTable), 134);
    // The slots added by the growth must read as empty, apart from the one just filled.
    for (ObjectId n = 64; n < 134; ++n)
        if (n != 70) {
            EXPECT_EQ(lookup(gTable, n), nullptr) << n;
        }
    EXPECT_EQ(lookup_as<Thing>(gTable, 5)->value, 50);  // kept across the growth
    EXPECT_EQ(lookup_as<Thing>(gTable, 70)->value, 700);
}

TEST_F(RegistryTest, CreatingANumberTwiceReleasesTheFirstObject) {
    make_thing(3, 1);
    EXPECT_TRUE(gReleased.empty());
    make_thing(3, 2);
    // The callback ran while the first object was still live, or its lookup would have kept 3 out
    // of the log.
    ASSERT_EQ(gReleased, std::vector<ObjectId>{3});
    EXPECT_EQ(lookup_as<Thing>(gTable, 3)->value, 2);
}

TEST_F(RegistryTest, HandlesAreDistinctAndNeverNumbers) {
    ObjectId a = make_thing(NEW_OBJECT, 1);
    ObjectId b = make_thing(NEW_OBJECT, 2);
    EXPECT_NE(a, b);
    for (ObjectId h : {a, b}) {
        EXPECT_NE(h, 0);
        EXPECT_FALSE(h >= 0 && h < table_capacity(gTable));
    }
    EXPECT_EQ(lookup_as<Thing>(gTable, a)->value, 1);
    EXPECT_EQ(lookup_as<Thing>(gTable, b)->value, 2);
    EXPECT_TRUE(gReleased.empty());  // a new dynamic object releases nothing
}

TEST_F(RegistryTest, ReleaseAllGoesNumbersAscendingThenOldestHandleFirst) {
    make_thing(2, 0);
    make_thing(0, 0);
    ObjectId older = make_thing(NEW_OBJECT, 0);
    ObjectId newer = make_thing(NEW_OBJECT, 0);
    release_all(gTable);
    // 2 was made before 0, so numbers go by value and not by age.
    EXPECT_EQ(gReleased, (std::vector<ObjectId>{0, 2, older, newer}));
    for (ObjectId id : {0, 2, older, newer}) EXPECT_EQ(lookup(gTable, id), nullptr);
}

TEST_F(RegistryTest, ReleasedAndUnknownIdsNameNothing) {
    make_thing(1, 0);
    ObjectId h = make_thing(NEW_OBJECT, 0);
    release_thing(1);
    release_thing(h);
    EXPECT_EQ(lookup(gTable, 1), nullptr);
    EXPECT_EQ(is_live(gTable, h), nullptr);
    EXPECT_EQ(lookup(gTable, 12345678), nullptr);
    EXPECT_EQ(lookup(gTable, -7), nullptr);
    release(gTable, 999999);  // harmless
    release_thing(h);         // a second release does nothing
    EXPECT_EQ(gReleased.size(), 2u);
}

TEST_F(RegistryTest, ANeverUsedSlotIsNotLiveAndBadIdsAreRefused) {
    EXPECT_EQ(lookup(gTable, 0), nullptr);
    EXPECT_EQ(obtain(gTable, -2), nullptr);
    EXPECT_EQ(obtain(nullptr, 0), nullptr);
}

}  // namespace
