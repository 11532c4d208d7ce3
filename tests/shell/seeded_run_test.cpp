// A long seeded run in-process through the game's own world step, with steering and firing
// from a fixed sequence: runs end and restart, the balloon becomes immortal halfway so that the
// spawner grows the world and shots fly. Every 50th frame's state and the final world (objects,
// string, shots, backdrop, score) are folded into one digest, pinned to the value the game gave
// when it was recorded. A change of the rules moves it; a change of code shape must not.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "shell/game_loop.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "system/checksum.h"
#include "system/state_bytes.h"
#include "tests/support/world_fixture.h"

namespace {

class SeededRun : public RealWorld {};

TEST_F(SeededRun, PlaysTheSameFramesAsWhenItWasRecorded) {
    game.audioAvailable = 0;  // no music to start at the end of each intro
    load_level();
    game.runStartTime = game.now;
    std::minstd_rand pick(77);
    int h = 0, v = 0;
    bool fire = false;
    StateBytes state;
    for (int f = 0; f < 30000; ++f) {
        const int oldH = h, oldV = v;
        if (pick() % 9 == 0) h = int(pick() % 3);
        if (pick() % 11 == 0) v = int(pick() % 3);
        if (pick() % 7 == 0) fire = !fire;
        if (f == 15000) game.immortal = 1;
        FrameInput in{};
        in.steering.left = h == 1;
        in.steering.right = h == 2;
        in.steering.up = v == 1;
        in.steering.down = v == 2;
        in.steering.horizontalReleased = oldH != 0 && h != oldH;
        in.steering.verticalReleased = oldV != 0 && v != oldV;
        in.fire = fire;
        in.now = game.now + 16;
        run_world_step(in);
        if (f % 50 == 0)
            state.add(game.cameraX, game.balloonWorldX, game.balloonWorldY, game.health,
                      game.worldObjects.count(), game.shots.count(), game.stringSegments.count(),
                      game.killCount, game.runAbu, game.ammo, game.skyTint1, game.skyTint2,
                      game.skyTint3, game.messageShown);
        // The player presses R two seconds after each end.
        if (game.gameOver == 1 && game.now - (game.retryPromptTime - 5000) > 2000) {
            start_run();
            game.runStartTime = game.now;
        }
    }
    ASSERT_GE(game.runCount, 5) << "runs ended and restarted";
    ASSERT_GT(game.worldObjects.count(), 50) << "the spawner grew the world";

    state.add(game.runCount, game.health, game.killCount, game.runAbu, game.recordAbu, game.cameraX,
              game.balloonX, game.balloonY);
    state.add_text(game.messageText);
    for (const WorldObject& o : game.worldObjects.items()) {
        state.add_text(o.type->frames);
        state.add(o.flags, o.x, o.y, o.baseY, o.hitPoints, o.frame);
    }
    for (const StringPoint& p : game.stringSegments.items()) state.add(p.x, p.y);
    for (const Shot& s : game.shots.items()) state.add(s.x, s.y, s.hits);
    for (const BackdropBlock& b : game.backdropBlocks.items()) state.add(b.colour, b.x, b.width);

    EXPECT_EQ(md5_hex(state.bytes()), "8ab22d0b1214e76d5b0a5a592f96c060")
        << "run " << game.runCount << ", health " << game.health << ", kills " << game.killCount
        << ", objects " << game.worldObjects.count() << ", camera " << game.cameraX;
}

}  // namespace
