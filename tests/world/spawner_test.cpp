/*
 * Runs spawn_wave under many random seeds and checks where waves land, what they are made of and
 * where they enter the object list. A test steers the choice through game state such as
 * lastWaveWasThrower, lastThrowerX and currentWeapon, calls spawn_wave, then finds the new objects
 * by their SPAWNED flag. That flag also marks earlier waves, so a loop that judges one wave at a
 * time through spawned() must call forget_spawned() before the next.
 */
#include "world/spawner.h"

#include <cmath>
#include <set>

#include "tests/support/world_fixture.h"
#include "world/objects_update.h"

namespace {

class Spawner : public RealWorld {
protected:
    void SetUp() override {
        RealWorld::SetUp();
        load_level();
    }

    // The objects the last spawn_wave added: the SPAWNED ones, in list order.
    static std::vector<WorldObject> spawned() {
        // Holds copies, so a result stays valid while later calls change the list; type and sprite
        // still point to the shared entries.
        std::vector<WorldObject> out;
        for (const WorldObject& o : game.worldObjects.items())
            if (o.flags & SPAWNED) out.push_back(o);
        return out;
    }

    static void forget_spawned() {
        game.worldObjects.remove_if([](const WorldObject& o) { return (o.flags & SPAWNED) != 0; });
    }
};

TEST_F(Spawner, FirstWaveLandsBetween5200And6152) {
    ASSERT_FLOAT_EQ(game.spawnThresholdX, 4460);
    EXPECT_EQ(spawn_spread(4460), 952);
    EXPECT_EQ(spawn_spread(100000), 694);
    int lowest = 1 << 30, highest = 0;
    for (int seed = 0; seed < 3000; ++seed) {
        forget_spawned();
        game.spawnThresholdX = 4460;
        // Both kinds of wave must stay possible for each seed: a 1 here would force a group, and a
        // last thrower close by would rule out another.
        game.lastWaveWasThrower = 0;
        game.lastThrowerX = 0;
        random_seed(seed);
        spawn_wave();
        const auto wave = spawned();
        ASSERT_FALSE(wave.empty());
        const bool thrower = wave[0].type == &kind("thrower");
        // The first object stands 5 past the spawn point in a thrower wave and 50 past it in a
        // group, so a group starting at 5250 gives 5200.
        const int spawnX = static_cast<int>(wave[0].startX) - (thrower ? 5 : 50);
        lowest = std::min(lowest, spawnX);
        highest = std::max(highest, spawnX);
        EXPECT_FLOAT_EQ(game.spawnThresholdX, wave.back().x - 640);
    }
    // Both ends must really occur among the 3000 seeds: the nearest point is 4460 + 740 = 5200,
    // and the spread adds up to 952 more, 6152.
    EXPECT_EQ(lowest, 5200);
    EXPECT_EQ(highest, 6152);
}

TEST_F(Spawner, GroupsAreOneGroundMemberOrOneToFourFlyersEachWithItsOwnScaleAndHeight) {
    std::set<size_t> flyerSizes;
    std::set<const ObjectType*> kinds;
    for (int seed = 0; seed < 500; ++seed) {
        forget_spawned();
        game.lastWaveWasThrower = 1;  // the next wave is a group
        random_seed(seed);
        spawn_wave();
        const auto wave = spawned();
        const ObjectType* k = wave[0].type;
        kinds.insert(k);
        for (size_t i = 0; i < wave.size(); ++i) {
            const WorldObject& o = wave[i];
            EXPECT_EQ(o.type, k) << "one kind per group";
            EXPECT_EQ(o.flags, k->flags | SPAWNED);
            EXPECT_GE(o.scale, 0.7f);
            EXPECT_LE(o.scale, 1.7f);
            EXPECT_FLOAT_EQ(o.startX - wave[0].startX, 50.0f * i);
            EXPECT_EQ(o.hitPoints, k->hitPoints);
            const float h = static_cast<float>(o.sprite->height);
            if (k->flags & HANGING) {
                // y is the top edge, so a hanging object 100 high at scale 1 starts at 580, just
                // above the view, with its target at 480.
                EXPECT_FLOAT_EQ(o.targetY, 480);
                EXPECT_FLOAT_EQ(o.y, 480 + h * o.scale);
            } else if (k->flags & GROUNDED) {
                // A grounded one starts with its top edge at 0, below the view; its target lies
                // higher by its scaled height.
                EXPECT_FLOAT_EQ(o.targetY, h * o.scale);
                EXPECT_EQ(o.y, 0);
            } else {
                EXPECT_GE(o.targetY, 192);
                EXPECT_LE(o.targetY, 480);
                // (random(60) + 40) x 480 / 100: a whole number of 4.8-unit steps.
                const float steps = o.targetY / 4.8f;
                // Steps run from 40 (192) to 100 (480); the float division is inexact, hence the
                // tolerance.
                EXPECT_NEAR(steps, std::round(steps), 1e-3) << o.targetY;
                EXPECT_EQ(o.y, o.targetY);
            }
            EXPECT_EQ(o.message, "");
        }
        // Hanging kinds are not GROUNDED, so their group sizes count with the flyers.
        if (k->flags & GROUNDED)
            EXPECT_EQ(wave.size(), 1u);
        else
            flyerSizes.insert(wave.size());
    }
    EXPECT_EQ(flyerSizes, (std::set<size_t>{1, 2, 3, 4}));
    EXPECT_EQ(kinds.size(), 9u) << "every hostile kind comes";
}

TEST_F(Spawner, ThrowerWavesNeverOfferTheHeldWeapon) {
    // The cast gives both entries one type, which the braced list needs.
    for (const WeaponType* held : {weapon("pistol"), static_cast<const WeaponType*>(nullptr)}) {
        std::set<const WeaponType*> offered;
        int throwerWaves = 0;
        game.currentWeapon = held;
        for (int seed = 0; seed < 800; ++seed) {
            forget_spawned();
            game.lastWaveWasThrower = 0;
            game.lastThrowerX = 0;
            random_seed(seed);
            spawn_wave();
            const auto wave = spawned();
            if (wave[0].type != &kind("thrower")) continue;
            ++throwerWaves;
            ASSERT_EQ(wave.size(), 2u);
            EXPECT_EQ(game.lastWaveWasThrower, 1);
            const WorldObject& pickup = wave[1];
            EXPECT_TRUE(pickup.flags & PICKUP);
            // In the unarmed round held is null, so this checks that the pickup carries a weapon
            // at all.
            EXPECT_NE(pickup.type->weapon, held);
            offered.insert(pickup.type->weapon);
            EXPECT_FLOAT_EQ(pickup.startX - wave[0].startX, 5);
            EXPECT_EQ(pickup.scale, 1);
            EXPECT_EQ(pickup.y, 0);
            EXPECT_FLOAT_EQ(pickup.vy, 9);
            EXPECT_NE(wave[0].message, "");
            EXPECT_EQ(wave[1].message, "");
        }
        // One in four of 800 seeds is about 200, so 100 leaves room for chance.
        EXPECT_GT(throwerWaves, 100) << "about one in four";
        EXPECT_EQ(offered.size(), held ? 8u : 9u);
    }
}

TEST_F(Spawner, AfterAThrowerWaveComesAGroupAndThrowersKeepTheirDistance) {
    int throwers = 0;
    // Far enough left that the first thrower passes the distance check.
    float lastThrower = -1e9f;
    for (int wave = 0; wave < 400; ++wave) {
        // Must be read before spawn_wave, which overwrites it.
        const bool wasThrower = game.lastWaveWasThrower == 1;
        const int before = game.worldObjects.count();
        spawn_wave();
        // This index is the wave's first object only while the current element is the last in the
        // list: the wave then goes in at the end, and its own last member is current for the next
        // round.
        const WorldObject& first = game.worldObjects.items()[before];
        const bool thrower = first.type == &kind("thrower");
        if (thrower) {
            EXPECT_FALSE(wasThrower);
            EXPECT_GT(first.startX - 5 - lastThrower, 640);
            lastThrower = first.startX - 5;
            ++throwers;
        }
    }
    EXPECT_GT(throwers, 30);
}

TEST_F(Spawner, WavesGoInAfterTheCurrentElement) {
    // The last pass stopped at the stop sign (index 5): the wave follows it, in order.
    game.worldObjects.select(5);
    game.lastWaveWasThrower = 1;
    random_seed(7);
    spawn_wave();
    const auto items = game.worldObjects.items();
    const auto wave = spawned();
    for (size_t i = 0; i < wave.size(); ++i) {
        EXPECT_EQ(items[6 + i].startX, wave[i].startX);
        EXPECT_TRUE(items[6 + i].flags & SPAWNED);
    }
    EXPECT_EQ(items[6 + wave.size()].type, &kind("bbird")) << "the rest follows the wave";
    // A wave of three takes indexes 6 to 8 and leaves 8 current.
    EXPECT_EQ(game.worldObjects.current_index(), static_cast<int>(5 + wave.size()));
}

TEST_F(Spawner, APickupTableOfOnlyTheHeldWeaponDoesNotHang) {
    game.pickupTypes.clear();
    // With this table, a choice that draws again until the weapon differs from the held one would
    // never end.
    game.pickupTypes.add() = &kind("pistol");
    game.pickupTypeCount = 1;
    game.currentWeapon = weapon("pistol");
    for (int seed = 0; seed < 50; ++seed) {
        random_seed(seed);
        game.lastWaveWasThrower = 0;
        game.lastThrowerX = 0;
        spawn_wave();
    }
    // It returned, and the thrower waves among those carry the one pickup there is.
    int pistols = 0;
    for (const WorldObject& o : spawned()) pistols += o.type == &kind("pistol") ? 1 : 0;
    EXPECT_GT(pistols, 0);
}

}  // namespace
