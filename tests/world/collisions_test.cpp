/*
 * Checks what happens when shots or the balloon meet world objects, from the hit box through
 * damage, kills and healing to the loss of health and string. Shots go through shot_hits directly
 * or through update_shots, which also moves them. A balloon touch takes three steps in order:
 * touch_balloon only marks the hit, apply_touch turns the mark into lost health and a throw back,
 * and shorten_string then trims the string to match. The tests share the global game state that
 * the fixture resets.
 */
#include "world/collisions.h"

#include "tests/support/world_fixture.h"
#include "world/balloon.h"
#include "world/shots.h"

namespace {

class Collisions : public RealWorld {
protected:
    // A shot of a weapon at a point, moving right by vx per frame.
    static Shot& shot(const std::string& weaponName, float x, float y, float vx = 0) {
        Shot& s = game.shots.add();
        s.weapon = weapon(weaponName);
        s.x = x;
        s.y = y;
        s.vx = vx;
        return s;
    }

    // Leaves 10 health and a string of 27 segments on 28 points, the figures from which the touch
    // and healing tests count.
    void SetUp() override {
        RealWorld::SetUp();
        game.cameraX = 0;
        game.health = START_HEALTH;
        start_balloon();
        lay_out_string();
    }
};

TEST_F(Collisions, ObjectBoxIsTheScaledSquareLessItsInsets) {
    // A stop sign at scale 1.5: insets 48, 36, 8, 0 of a 128 square.
    WorldObject& o = place("stopsign", 1000, 300, 1.5f);
    // y grows upwards and the object's y is its top edge, so insets are subtracted from y but
    // added to x. Here the box runs from x 1072 to 1138 and from y 288 down to 108.
    const HitBox box = object_hit_box(o);
    EXPECT_FLOAT_EQ(box.left, 1000 + 48 * 1.5f);
    EXPECT_FLOAT_EQ(box.right, 1000 + (128 - 36) * 1.5f);
    EXPECT_FLOAT_EQ(box.top, 300 - 8 * 1.5f);
    EXPECT_FLOAT_EQ(box.bottom, 300 - 128 * 1.5f);
}

TEST_F(Collisions, ShotsHitOnlyStrictlyInsideHostileLiveObjects) {
    place("stander", 1000, 300);                    // not hostile: shots pass through
    WorldObject& bird = place("bbird", 1000, 300);  // box x 1001..1064, y 246..294
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {{1030, 270, true},  {1001, 270, false}, {1064, 270, false}, {1030, 294, false},
                 {1030, 246, false}, {1002, 293, true},  {950, 250, false}};
    // The bird is restored before each case, since an earlier hit may have lowered its hit points.
    // Points exactly on an edge, such as x 1001 or y 294, must miss.
    for (const Case& c : cases) {
        bird.hitPoints = 1000;
        bird.flags &= ~DESTROYED;
        Shot& s = shot("pistol", c.x, c.y);
        shot_hits(s);
        EXPECT_EQ(bird.hitPoints < 1000, c.hit) << c.x << "," << c.y;
        game.shots.clear();
    }
    // A destroyed object is not there for shots; a waiting (not active) one is.
    bird.flags |= DESTROYED;
    bird.hitPoints = 1000;
    Shot& s = shot("pistol", 1030, 270);
    shot_hits(s);
    EXPECT_EQ(bird.hitPoints, 1000);
}

TEST_F(Collisions, DamageByWeaponAgainstHitPoints) {
    struct Case {
        const char* weapon;
        const char* kind;
        int shotsToKill;
        const char *hitSound, *deathSound;
    } cases[] = {{"rifle", "bbird", 1, "", "cawd"},     {"pistol", "bbird", 2, "hitt", "cawd"},
                 {"pistol", "cactus", 5, "hit", "aww"}, {"rifle", "cactus", 3, "hit", "aww"},
                 {"bowl", "utree", 1, "", "qui"},       {"melon", "camel", 1, "", "bleh"}};
    for (const Case& c : cases) {
        game.worldObjects.clear();
        WorldObject& o = place(c.kind, 1000, 300);
        // Counts the shots needed for a kill; the limit of 10 ends the loop if damage stops
        // working. The hit sound is checked only while the object survives, so kinds that die from
        // the first shot leave it blank in the table.
        int fired = 0;
        while (!(o.flags & DESTROYED) && fired < 10) {
            const float x0 = o.x;
            // Worked out again for every shot, because the knock-back has moved the object by 7
            // and the next shot must be aimed at its new centre.
            const HitBox box = object_hit_box(o);
            Shot& s = shot(c.weapon, (box.left + box.right) / 2, (box.top + box.bottom) / 2, 7);
            EXPECT_EQ(shot_hits(s), s.weapon->hitsPerShot == 1) << "a one-hit shot is used up";
            game.shots.clear();
            ++fired;
            if (!(o.flags & DESTROYED)) {
                EXPECT_FLOAT_EQ(o.x, x0 + 7) << "knocked back by the shot's vx";
                EXPECT_TRUE(played(c.hitSound));
            }
        }
        EXPECT_EQ(fired, c.shotsToKill) << c.weapon << " on " << c.kind;
        EXPECT_TRUE(played(c.deathSound)) << c.kind;
    }
    EXPECT_EQ(game.killCount, 6);
}

TEST_F(Collisions, SplashesPassThroughAsManyObjectsAsTheWeaponAllows) {
    // Eleven birds in a row; a melon splash (10 hits) flying through them kills one per frame
    // and is gone after the tenth; a toaster tart after its second.
    struct Case {
        const char* weapon;
        int kills;
    } cases[] = {{"melon", 10}, {"toaster", 2}, {"pistol", 0}};
    for (const Case& c : cases) {
        game.worldObjects.clear();
        game.shots.clear();
        // The birds stand 40 apart but their boxes are 63 wide, so neighbours overlap and a shot
        // can be inside two at once. That is what puts the limit of one object per frame to the
        // test. The pistol row expects no kills because a bird survives the first pistol hit,
        // which uses up the shot.
        for (int i = 0; i < 11; ++i) place("bbird", 100 + i * 40.0f, 300);
        shot(c.weapon, 90, 280, 8);
        game.cameraX = 0;
        int frames = 0;
        while (!game.shots.empty() && frames < 200) {
            // keep the shot level and in view for the test
            for (Shot& each : game.shots.items()) each.vy = 0;
            const int before = game.killCount;
            update_shots();
            EXPECT_LE(game.killCount - before, 1) << "one object per frame";
            ++frames;
        }
        // Destroyed objects stay in the list with their flag set, so the kills can be counted
        // after the shot is gone.
        int destroyed = 0;
        for (const WorldObject& o : game.worldObjects.items())
            destroyed += (o.flags & DESTROYED) ? 1 : 0;
        EXPECT_EQ(destroyed, c.kills) << c.weapon;
        game.killCount = 0;
    }
}

TEST_F(Collisions, ShotsInFlightHitObjectsThatReachIntoTheViewFromAnySide) {
    // Boxes that stick out of the view on the left, the right, the top and the bottom; each
    // is hit by a shot just inside the view.
    game.cameraX = 1000;
    place("bbird", 940, 300);    // box x 941..1004
    place("bbird", 1600, 200);   // box x 1601..1664
    place("pcloud", 1200, 540);  // box y 452..519
    place("cactus", 1400, 30);   // box y -98..30
    place("bbird", 1500, 300);   // destroyed: never a target
    game.worldObjects.items()[4].flags |= DESTROYED;
    shot("pistol", 1002, 280);
    shot("pistol", 1638, 180);
    shot("pistol", 1250, 470);
    shot("pistol", 1440, 10);
    // One update is enough: each shot already starts inside its object's box, for example (1638,
    // 180) in x 1601..1664, y 146..194. All four are used up by their single hit.
    update_shots();
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(game.worldObjects.items()[i].hitPoints, kind(i == 2   ? "pcloud"
                                                               : i == 3 ? "cactus"
                                                                        : "bbird")
                                                              .hitPoints)
            << i;
    EXPECT_TRUE(game.shots.empty());
}

TEST_F(Collisions, TouchingPickupsTakesTheirWeaponAndHostilesMarkAHit) {
    balloon_at(1000, 300);                          // square x 1000..1064, y 236..300
    WorldObject& rifle = place("rifle", 960, 360);  // box x 986..1081, y 272..298
    touch_balloon(rifle);
    EXPECT_EQ(game.currentWeapon, weapon("rifle"));
    EXPECT_EQ(game.ammo, 16);
    EXPECT_TRUE(rifle.flags & DESTROYED);
    EXPECT_TRUE(played("ace"));
    EXPECT_EQ(game.hitThisFrame, 0);

    WorldObject& stander = place("stander", 1000, 300);
    touch_balloon(stander);
    EXPECT_EQ(game.hitThisFrame, 0);

    // A bird whose box (x 1001..1064, y 246..294 at y 300) lies just below the square: the
    // edges touching do not count.
    WorldObject& bird = place("bbird", 990, 236 + 6);  // box top at 236
    // The box top is 242 - 6 = 236, level with the bottom of the balloon's square. Raising the
    // bird by 0.5 makes them overlap.
    touch_balloon(bird);
    EXPECT_EQ(game.hitThisFrame, 0);
    bird.y += 0.5f;
    touch_balloon(bird);
    EXPECT_EQ(game.hitThisFrame, 1);
}

TEST_F(Collisions, TwoHostilesInOneFrameCostOneHealthPoint) {
    game.cameraTargetX = 1000;
    balloon_at(1000, 300);
    place("bbird", 990, 290);
    place("bee", 1010, 280);
    // Both objects only set the same mark, so apply_touch cannot tell one hit from two and takes a
    // single point: 10 becomes 9.
    for (WorldObject& o : game.worldObjects.items()) touch_balloon(o);
    EXPECT_EQ(apply_touch(), 0);
    EXPECT_EQ(game.health, 9);
    EXPECT_EQ(game.balloonVX, -5);
    EXPECT_EQ(game.cameraTargetX, 680);
    EXPECT_TRUE(played("pop"));
    shorten_string();
    // One health point is worth three segments: 27 becomes 24, and the points, one more than the
    // segments, go from 28 to 25.
    EXPECT_EQ(game.stringSegmentCount, 24);
    EXPECT_EQ(game.stringSegments.count(), 25);
    EXPECT_EQ(game.hitThisFrame, 0);
    // No hit: nothing happens.
    EXPECT_EQ(apply_touch(), 0);
    // The mark was cleared while the first touch was handled; otherwise this second call would
    // cost another point.
    EXPECT_EQ(game.health, 9);
}

TEST_F(Collisions, NineTouchesLeaveTheAnchorAloneAndTheTenthEndsTheRun) {
    for (int touch = 1; touch <= 10; ++touch) {
        // Set again on every turn, because handling a touch clears the mark.
        game.hitThisFrame = 1;
        const int ended = apply_touch();
        EXPECT_EQ(ended, touch == 10 ? 1 : 0) << touch;
        shorten_string();
    }
    EXPECT_EQ(game.health, 0);
    // Nine touches remove 9 * 3 = 27 segments, leaving the anchor point alone. The tenth finds
    // nothing to trim, and the count must stay at 0 rather than go negative.
    EXPECT_EQ(game.stringSegmentCount, 0);
    ASSERT_EQ(game.stringSegments.count(), 1) << "the anchor stays";
}

TEST_F(Collisions, ImmortalTouchStillThrowsBackButCostsNothing) {
    game.immortal = 1;
    game.cameraTargetX = 500;
    game.hitThisFrame = 1;
    EXPECT_EQ(apply_touch(), 0);
    shorten_string();
    EXPECT_EQ(game.balloonVX, -5);
    // The target still goes back by 320, from 500 to 180, just as for a mortal balloon.
    EXPECT_EQ(game.cameraTargetX, 180);
    EXPECT_TRUE(played("pop"));
    EXPECT_EQ(game.health, 10);
    EXPECT_EQ(game.stringSegmentCount, 27);
    EXPECT_EQ(game.stringSegments.count(), 28);
}

TEST_F(Collisions, EveryTwentyFifthKillHealsTwoWithSixStringPoints) {
    game.health = 3;
    // A copy, since last() will return one of the added points after the healing.
    const StringPoint end = *game.stringSegments.last();
    for (int kill = 1; kill <= 50; ++kill) {
        // The dead birds pile up at the same spot, but shots ignore destroyed objects, so each
        // rifle shot kills the new bird.
        WorldObject& bird = place("bbird", 1000, 300);
        Shot& s = shot("rifle", 1030, 270);
        shot_hits(s);
        game.shots.clear();
        ASSERT_TRUE(bird.flags & DESTROYED);
        if (kill == 25) {
            EXPECT_EQ(game.health, 5);
            // Two health points bring 2 * 3 = 6 segments: 27 becomes 33 and the points go from 28
            // to 34. New points start at the old end of the string, at rest.
            EXPECT_EQ(game.stringSegmentCount, 33);
            EXPECT_EQ(game.stringSegments.count(), 34);
            const StringPoint& added = *game.stringSegments.last();
            EXPECT_EQ(added.x, end.x);
            EXPECT_EQ(added.y, end.y);
            EXPECT_EQ(added.vx, 0);
            EXPECT_TRUE(played("woo"));
            EXPECT_EQ(game.messageText, "25 kills! More health!");
        } else if (kill < 25) {
            EXPECT_EQ(game.health, 3);
            EXPECT_FALSE(played("woo"));
        }
    }
    // The second heal, at kill 50, adds two more to the 5 left by the first.
    EXPECT_EQ(game.health, 7);
    EXPECT_EQ(game.messageText, "50 kills! More health!");
}

}  // namespace
