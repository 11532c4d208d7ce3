// Many runs of the world in-process, with the loop's update phases in their order and seeded
// random steering and firing: runs end, restart, and the rules' bookkeeping holds in every frame.
#include "shell/game_over.h"

#include "shell/game_loop.h"
#include "shell/messages.h"
#include "tests/support/world_fixture.h"

namespace {

class Runs : public RealWorld {
protected:
    // One frame of the loop's updates, with this frame's input drawn at random.
    static void frame(bool fire) {
        FrameInput in{};
        if (balloon_is_steered()) {
            const int h = random_int(2), v = random_int(3);
            in.steering.left = h == 0;
            in.steering.right = h == 2;
            in.steering.up = v == 0;
            in.steering.down = v == 1;
        }
        in.fire = fire;
        in.now = game.now + 16;
        update_frame(in);
        update_message();
    }
};

TEST_F(Runs, RunsEndAndRestartWithTheirBookkeepingIntact) {
    game.audioAvailable = 0;  // no music to start at the end of each intro
    load_level();
    game.runStartTime = game.now;
    int runsEnded = 0, waves = 0, kills = 0, pickups = 0;
    bool fire = false;
    for (int f = 0; f < 60000; ++f) {
        if (random_int(7) == 0) fire = !fire;
        const float threshold = game.spawnThresholdX;
        const WeaponType* held = game.currentWeapon;
        const int ammo = game.ammo;
        const bool wasOver = game.gameOver == 1;
        frame(fire);
        if (game.spawnThresholdX > threshold) ++waves;
        if (game.currentWeapon && (game.currentWeapon != held || game.ammo > ammo)) ++pickups;

        ASSERT_EQ(game.stringSegments.count(), game.stringSegmentCount + 1) << "frame " << f;
        // Three points per health point beyond the first; a hit of this frame takes its three
        // in the next one.
        const int pendingHit = game.hitThisFrame == 1 && game.immortal == 0 ? 1 : 0;
        ASSERT_EQ(game.stringSegmentCount, std::max(0, 3 * (game.health - 1 + pendingHit)))
            << "frame " << f;
        ASSERT_LE(game.messageShown, game.messageLength) << "frame " << f;
        for (const Shot& s : game.shots.items()) {
            ASSERT_TRUE(game.cameraX < s.x && s.x < game.cameraX + 640 && 0 < s.y && s.y < 480)
                << "a shot out of view stayed, frame " << f;
            ASSERT_LT(s.hits, s.weapon->hitsPerShot);
        }
        if (game.gameOver == 1 && !wasOver) {
            ++runsEnded;
            EXPECT_EQ(game.health, 0);
            EXPECT_NE(game.messageText.find("ABU!"), std::string::npos);
        }
        if (game.gameOver == 1 && game.now - (game.retryPromptTime - 5000) > 2000) {
            // The player presses R a while after the end.
            kills += game.killCount;
            start_run();
            game.runStartTime = game.now;
            EXPECT_EQ(game.gameOver, 0);
            EXPECT_EQ(game.health, START_HEALTH);
            for (const WorldObject& o : game.worldObjects.items())
                EXPECT_FALSE(o.flags & SPAWNED) << "the new run starts without the old waves";
        }
    }
    EXPECT_GE(runsEnded, 5);
    EXPECT_GT(waves, 30) << "the spawner kept the world growing";
    EXPECT_GT(pickups, 5) << "weapons were caught";
    EXPECT_GT(kills, 3) << "shots killed things";
}

}  // namespace
