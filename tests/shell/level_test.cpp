// Loading the level, the backdrop and the run start, on the real tables.
#include "shell/level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/random.h"
#include "tests/support/world_fixture.h"
#include "world/balloon.h"
#include "world/camera.h"
#include "world/game_state.h"
#include "world/world_frame.h"

namespace {

using Level = RealWorld;

std::vector<std::string> kinds_in_order() {
    std::vector<std::string> names;
    for (const WorldObject& o : game.worldObjects.items()) {
        for (const char* n :
             {"logo", "stander", "thrower", "sling", "stopsign", "bbird", "cactus"}) {
            if (o.type == game.objectTypes.find(n)) names.push_back(n);
        }
    }
    return names;
}

TEST_F(Level, PlacesTheScriptInXOrderAndStartsTheFirstRun) {
    load_level();
    EXPECT_EQ(kinds_in_order(),
              (std::vector<std::string>{"logo", "stander", "thrower", "thrower", "sling",
                                        "stopsign", "bbird", "bbird", "thrower", "cactus"}));
    auto o = game.worldObjects.items();
    // The thrower and the sling at x 2200 keep their script order.
    EXPECT_EQ(o[3].message, "Take this!");
    EXPECT_EQ(o[4].startX, 2200);
    EXPECT_EQ(o[1].message, "Hey!");
    EXPECT_EQ(o[0].startY, 368);  // the logo flies at its given height
    EXPECT_EQ(o[5].startY, 0);    // the stop sign rises out of the ground...
    EXPECT_EQ(o[5].targetY, 192);
    EXPECT_EQ(o[5].scale, 1.5f);
    EXPECT_EQ(o[6].startY, 350);  // ...a bird starts where the script puts it

    EXPECT_EQ(game.intro, 1);
    EXPECT_EQ(game.runCount, 1);
    EXPECT_EQ(game.spawnThresholdX, 4460);
    EXPECT_EQ(game.cameraX, 200);
    EXPECT_EQ(game.wantedScrollSpeed, 2);
    EXPECT_EQ(game.health, START_HEALTH);
    EXPECT_EQ(game.stringSegments.count(), 28);
    EXPECT_EQ(game.stringSegmentCount, 27);
    EXPECT_EQ(game.balloonX, BALLOON_START_X);
    EXPECT_EQ(game.fireDown, 1);
    EXPECT_EQ(game.hudTextY, -160);
    EXPECT_TRUE(played("sad"));  // also at the very first run
    EXPECT_FALSE(played("rec"));
}

TEST_F(Level, BackdropDrawsInOrderAndIsSortedFarthestFirst) {
    random_seed(77);
    load_level();
    const std::vector<BackdropBlock> made(game.backdropBlocks.items().begin(),
                                          game.backdropBlocks.items().end());

    // The same draws by hand: three colour bytes (high first), width, height, x, depth.
    random_seed(77);
    std::vector<BackdropBlock> expected;
    float p = 0;
    for (int i = 0; i < 10; ++i) {
        BackdropBlock b{};
        const int hi = random_int(192), mid = random_int(192), lo = random_int(192);
        b.colour = hi * 65536 + mid * 256 + lo;
        b.width = random_int(300) + 100;
        b.height = random_int(384);
        b.x = p + b.width + random_int(400) + 100;
        b.depth = random_int(900) + 640;
        p = b.x;
        expected.push_back(b);
    }
    ASSERT_EQ(made.size(), 10u);
    for (size_t i = 1; i < made.size(); ++i) EXPECT_GE(made[i - 1].depth, made[i].depth);
    // Each made block is one of the expected ones by its width, height and depth, which
    // start_run keeps.
    for (const BackdropBlock& m : made) {
        bool found = false;
        for (const BackdropBlock& e : expected)
            found = found || (e.width == m.width && e.height == m.height && e.depth == m.depth);
        EXPECT_TRUE(found) << m.width << " " << m.height << " " << m.depth;
    }
}

TEST_F(Level, BackdropBlockPassedOnTheLeftComesBackAtLeastTwiceItsDepthOn) {
    load_level();
    BackdropBlock& b = game.backdropBlocks.items()[0];
    b.x = 100;
    b.width = 200;
    b.depth = 1000;
    game.cameraX = 5000;  // screen x 320 + (100 - 5000) * 0.64 is far left of the view
    const int colour = b.colour;
    random_seed(5);
    recycle_backdrop();
    EXPECT_GE(b.x, 100 + 2 * 1000);
    EXPECT_LE(b.x, 100 + 2 * 1000 + 1800);
    EXPECT_NE(b.colour, colour);  // a new colour too (with this seed)

    // A block just inside the view stays where it is.
    b.x = 5000;
    recycle_backdrop();
    EXPECT_EQ(b.x, 5000);
}

TEST_F(Level, RestartPutsTheLevelBackAndDropsWhatTheRunAdded) {
    load_level();
    silence();
    const std::vector<WorldObject> placed(game.worldObjects.items().begin(),
                                          game.worldObjects.items().end());
    // A run: objects moved and were killed, the world grew, a weapon was held, a record set.
    for (WorldObject& o : game.worldObjects.items()) {
        o.x -= 300;
        o.flags |= DESTROYED | ACTIVE;
        o.hitPoints = 0;
    }
    game.worldObjects.last();
    for (int i = 0; i < 50; ++i) {
        WorldObject& s = game.worldObjects.add();
        s.type = game.objectTypes.find("bee");
        s.flags = s.type->flags | SPAWNED;
        s.startX = s.x = 6000 + i;
    }
    game.currentWeapon = game.weapons.find("rifle");
    game.cameraX = 9000;
    game.health = 2;
    game.stringSegments.clear();
    game.gameOver = 1;
    game.newRecord = 1;
    game.killCount = 12;

    start_run();
    EXPECT_TRUE(played("rec"));
    EXPECT_FALSE(played("sad"));
    ASSERT_EQ(game.worldObjects.count(), 10);
    for (int i = 0; i < 10; ++i) {
        const WorldObject& o = game.worldObjects.items()[i];
        EXPECT_EQ(o.x, placed[i].startX);
        EXPECT_EQ(o.message, placed[i].message);
        EXPECT_EQ(o.hitPoints, o.type->hitPoints);
        EXPECT_EQ(o.flags & (DESTROYED | ACTIVE | SPAWNED), 0);
    }
    EXPECT_EQ(game.currentWeapon, nullptr);
    EXPECT_EQ(game.cameraX, 200);
    EXPECT_EQ(game.health, START_HEALTH);
    EXPECT_EQ(game.stringSegments.count(), 28);
    EXPECT_EQ(game.gameOver, 0);
    EXPECT_EQ(game.newRecord, 0);
    EXPECT_EQ(game.killCount, 0);
    EXPECT_EQ(game.spawnThresholdX, 4460);
    EXPECT_EQ(game.runCount, 2);
}

TEST_F(Level, CameraPassingTheMarkExtendsTheWorldOnce) {
    load_level();
    game.intro = 0;
    game.balloonWorldX = 4700;
    game.cameraX = game.cameraTargetX = 4459;
    update_camera();  // 4459 + a little is not past 4460
    EXPECT_EQ(game.worldObjects.count(), 10);
    game.cameraX = game.cameraTargetX = 4461;
    update_camera();
    EXPECT_GT(game.worldObjects.count(), 10);
    EXPECT_GT(game.spawnThresholdX, 4461);
    const int count = game.worldObjects.count();
    update_camera();
    EXPECT_EQ(game.worldObjects.count(), count);
}

// The first frames of a run as the loop runs them, 10 ms apart, no key held.
void intro_frames(int count) {
    for (int i = 0; i < count; ++i) {
        FrameInput input{};
        input.now = game.now + 10;
        update_world(input);
    }
}

TEST_F(Level, IntroHoldsTheBalloonUntilTheViewReachesItThenTheRunIsOn) {
    load_level();
    silence();
    game.runStartTime = game.now;
    intro_frames(250);  // 2500 ms: the view has not moved
    EXPECT_EQ(game.cameraX, 200);
    EXPECT_EQ(game.balloonX, 490);
    EXPECT_EQ(game.intro, 1);
    EXPECT_NEAR(game.balloonWorldX, 700, 1e-3);  // 690 plus the wobble at phase 0

    int frames = 0;
    while (game.intro == 1 && frames < 5000) {
        intro_frames(1);
        ++frames;
    }
    ASSERT_EQ(game.intro, 0);
    // The intro ended when the camera had reached 370; it moved one more step since.
    EXPECT_GE(game.cameraX, 370);
    EXPECT_LT(game.cameraX, 374);
    EXPECT_LE(game.balloonX, 320);
    EXPECT_TRUE(played("wind"));
    EXPECT_EQ(game.musicStartTime, game.now - 10);

    // Now the player steers: Right is not held in a test, so the speed only decays, and the
    // balloon moves and wobbles.
    const float wobble = game.wobblePhase;
    intro_frames(1);
    EXPECT_NEAR(game.wobblePhase, wobble + 0.01f, 1e-6);
}

TEST_F(Level, GameOverBalloonDriftsWithoutSteering) {
    load_level();
    game.intro = 0;
    game.gameOver = 1;
    game.balloonX = 300;
    game.balloonVX = 2;
    steer_and_move_balloon({});
    EXPECT_EQ(game.balloonVX, 2);  // no damping without steering
    EXPECT_EQ(game.balloonX, 302);
}

TEST_F(Level, SoundOffPlaysNothingAtRunStart) {
    game.soundOn = 0;
    load_level();
    EXPECT_FALSE(played("sad"));
}

}  // namespace
