/*
 * Checks how level objects are placed and how a run start resets the object list. The fixture
 * clears the shared game state, registers sprites and fills in four object types before each test.
 * One test reads the start height given to each kind; the other disturbs the objects as a run
 * would and checks what reset_world_objects restores and what it leaves alone.
 */
#include "world/world_objects.h"

#include <gtest/gtest.h>

#include "world/game_state.h"

namespace {

class WorldObjects : public ::testing::Test {
protected:
    ObjectType tree{}, cactus{}, bird{}, pickup{};

    static void kind(ObjectType& t, int flags, const char* frames, int hitPoints) {
        t.flags = flags;
        t.frames = frames;
        t.hitPoints = hitPoints;
    }

    // Sets the flags alone. The list inserts next to its current element, so the preceding last()
    // or first() decides where the record lands.
    static void add_spawned() {
        WorldObject& o = game.worldObjects.add();
        o.flags = SPAWNED | HOSTILE;
    }

    void SetUp() override {
        clear_game_state();
        game.sprites.insert("utree").height = 128;
        game.sprites.insert("cact1").height = 128;
        game.sprites.insert("bbird1").height = 64;
        game.sprites.insert("pistol").height = 128;
        kind(tree, GROUNDED | HANGING | HOSTILE, "utree", 60);
        kind(cactus, GROUNDED | HOSTILE, "cact1|cact2", 50);
        kind(bird, HOSTILE, "bbird1|bbird2", 20);
        kind(pickup, THROWN | PICKUP, "pistol", 0);
        pickup.riseRate = 9;
    }
};

TEST_F(WorldObjects, PlacementHeightsByKind) {
    place_level_object(tree, "", 100, 300, 1.5f);
    place_level_object(cactus, "Hi", 200, 192, 1.5f);
    place_level_object(bird, "", 300, 350, 1);
    auto objects = game.worldObjects.items();
    ASSERT_EQ(objects.size(), 3u);
    // The tree is the only kind here with HANGING: it starts above the view at 480 + 192 = 672,
    // not at the 300 passed in.
    EXPECT_EQ(objects[0].startY, 480 + 1.5f * 128);
    // A grounded kind starts at 0 and keeps the given height as its target.
    EXPECT_EQ(objects[1].startY, 0);
    EXPECT_EQ(objects[1].targetY, 192);
    EXPECT_EQ(objects[1].message, "Hi");
    EXPECT_EQ(objects[2].startY, 350);
    EXPECT_EQ(objects[2].flags, HOSTILE);
    EXPECT_EQ(objects[2].type, &bird);
}

TEST_F(WorldObjects, RunStartDeletesSpawnedAndRestoresTheRest) {
    place_level_object(cactus, "Careful", 200, 192, 1);
    place_level_object(pickup, "", 300, 0, 1);
    // A run went by: objects moved, one was killed, the spawner added some.
    for (WorldObject& o : game.worldObjects.items()) {
        o.x -= 50;
        o.y = 77;
        o.vy = -4;
        o.flags |= ACTIVE | DESTROYED;
        o.hitPoints = 1;
        o.frame = 1;
        o.phase = 2.5f;
    }
    // Puts three spawned objects at the end; first() below then puts the fourth between the two
    // placed ones.
    game.worldObjects.last();
    for (int i = 0; i < 3; ++i) add_spawned();
    game.worldObjects.first();
    add_spawned();  // one in the middle too
    game.musicStartTime = 4242;

    reset_world_objects();
    auto objects = game.worldObjects.items();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(game.worldObjects.current_index(), 1);  // the last element stays current
    const WorldObject& c = objects[0];
    EXPECT_EQ(c.x, 200);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.baseY, 0);
    EXPECT_EQ(c.flags, GROUNDED | HOSTILE);
    EXPECT_EQ(c.hitPoints, 50);
    EXPECT_EQ(c.frame, 0);
    EXPECT_EQ(c.sprite, game.sprites.find("cact1"));
    EXPECT_EQ(c.frameClock, 4242);
    EXPECT_EQ(c.vy, -4);  // only thrown kinds get their rise speed back
    EXPECT_EQ(c.phase, 2.5f);
    EXPECT_EQ(c.message, "Careful");
    // The pickup's riseRate, replacing the -4 set above.
    EXPECT_EQ(objects[1].vy, 9);
    EXPECT_EQ(objects[1].flags, THROWN | PICKUP);
}

}  // namespace
