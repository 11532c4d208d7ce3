#include "world/objects_update.h"

#include <cmath>

#include "tests/support/world_fixture.h"
#include "world/collisions.h"

namespace {

class ObjectPass : public RealWorld {
protected:
    void SetUp() override {
        RealWorld::SetUp();
        game.cameraX = 1000;
        balloon_at(0, 5000);  // far from everything unless a test moves it
    }

    static WorldObject& at(int index) { return game.worldObjects.items()[index]; }
};

TEST_F(ObjectPass, ActivatesStrictlyInsideItsDistanceWithSoundAndMessage) {
    // A cactus activates 100 units inside the right edge, a bird at the edge itself.
    place("cactus", 1540, 192, 1.5f).message = "(Double-tap to move faster!)";
    update_world_objects();
    EXPECT_FALSE(at(0).flags & ACTIVE) << "exactly at the activation edge";
    EXPECT_EQ(game.messageText, "");
    at(0).x = 1539.9f;
    update_world_objects();
    EXPECT_TRUE(at(0).flags & ACTIVE);
    EXPECT_TRUE(played("upp"));
    EXPECT_EQ(game.messageText, "(Double-tap to move faster!)");
    EXPECT_TRUE(played("pop"));

    game.worldObjects.clear();
    place("bbird", 1640, 300);
    update_world_objects();
    EXPECT_FALSE(at(0).flags & ACTIVE);
    at(0).x = 1639.5f;
    update_world_objects();
    EXPECT_TRUE(at(0).flags & ACTIVE);
    EXPECT_TRUE(played("caw"));
}

TEST_F(ObjectPass, AThrowerActivatingInGameOverSaysNothingButRises) {
    game.gameOver = 1;
    place("thrower", 1500, 128).message = "Go for it!";
    at(0).y = at(0).baseY = 0;
    update_world_objects();
    EXPECT_TRUE(at(0).flags & ACTIVE);
    EXPECT_EQ(game.messageText, "");
    EXPECT_FLOAT_EQ(at(0).y, 128 * 0.15f);
}

TEST_F(ObjectPass, StopsAtTheFirstWaitingObjectBeyondTheRightEdge) {
    place("bbird", 1200, 300);
    place("bee", 1700, 300);    // beyond, waiting: the pass ends here
    place("bbird", 1300, 300);  // would activate, but is not reached
    update_world_objects();
    EXPECT_TRUE(at(0).flags & ACTIVE);
    EXPECT_FALSE(at(2).flags & ACTIVE);
    EXPECT_EQ(game.worldObjects.current_index(), 1) << "the spawner inserts after it";

    // An active object beyond the edge moves on and does not end the pass.
    at(1).flags |= ACTIVE;
    update_world_objects();
    EXPECT_FLOAT_EQ(at(1).x, 1697);
    EXPECT_TRUE(at(2).flags & ACTIVE);
    EXPECT_EQ(game.worldObjects.current_index(), 2) << "a full pass leaves the last current";
}

TEST_F(ObjectPass, OnlyExpiringKindsAreDestroyedLeftOfTheView) {
    place("stander", 800, 128);  // 128 wide: right edge 928 < 1000
    place("bbird", 900, 300);    // right edge 964
    place("logo", 700, 368);
    at(1).flags |= ACTIVE;
    update_world_objects();
    EXPECT_TRUE(at(0).flags & DESTROYED);
    EXPECT_FALSE(at(1).flags & DESTROYED);
    EXPECT_FLOAT_EQ(at(1).x, 899) << "the bird flies on";
    // The logo is 400 wide and still reaches into the view.
    EXPECT_FALSE(at(2).flags & DESTROYED);
}

TEST_F(ObjectPass, MovementByKind) {
    WorldObject& cactus = place("cactus", 1100, 192);
    cactus.y = cactus.baseY = 0;
    place("rifle", 1105, 0);  // a thrown pickup
    place("bbird", 1200, 300);
    place("utree", 1300, 480);
    at(3).y = at(3).baseY = 608;
    for (WorldObject& o : game.worldObjects.items()) o.flags |= ACTIVE;

    float top = 0;
    int topFrame = 0;
    for (int frame = 1; frame <= 200; ++frame) {
        update_world_objects();
        if (at(1).y > top) {
            top = at(1).y;
            topFrame = frame;
        }
        if (frame == 1) {
            EXPECT_FLOAT_EQ(at(0).y, 192 * 0.02f);
            EXPECT_FLOAT_EQ(at(3).y, 608 - 128 * 0.2f);
            EXPECT_FLOAT_EQ(at(2).y, 300 + 30 * std::sin(0.1f));
        }
    }
    EXPECT_NEAR(top, 405, 5) << "thrown up at 9, falling back 0.1 per frame per frame";
    EXPECT_NEAR(topFrame, 90, 1);
    EXPECT_FLOAT_EQ(at(1).x, 1105 - 200);
    EXPECT_FLOAT_EQ(at(0).x, 1100) << "ground kinds stand still";
    EXPECT_NEAR(at(0).y, 192, 5);
    EXPECT_FLOAT_EQ(at(2).x, 1000);
    EXPECT_NEAR(at(2).phase, 20, 1e-3);
}

TEST_F(ObjectPass, AnimationTurnsOnTheMusicBeat) {
    place("cactus", 1100, 192);
    place("bbird", 1200, 300);
    place("bee", 1300, 300);
    place("pcloud", 1400, 300);  // one frame: never turns
    game.musicStartTime = 50000;
    for (WorldObject& o : game.worldObjects.items()) o.frameClock = game.musicStartTime;
    // The first step turns every multi-frame object at once (the clock starts above the
    // interval), then 1000 ms of 10 ms frames.
    game.now = 60000;
    update_world_objects();
    EXPECT_EQ(at(0).frame, 1);
    EXPECT_EQ(at(0).sprite, game.sprites.find("cact2"));
    int changes[4] = {};
    int lastFrame[4] = {at(0).frame, at(1).frame, at(2).frame, at(3).frame};
    for (int step = 1; step <= 100; ++step) {
        game.now = 60000 + step * 10;
        update_world_objects();
        for (int i = 0; i < 4; ++i) {
            if (at(i).frame != lastFrame[i]) ++changes[i];
            lastFrame[i] = at(i).frame;
        }
        EXPECT_EQ(at(0).frame, at(1).frame) << "the same beat";
    }
    EXPECT_EQ(changes[0], 2);
    EXPECT_EQ(changes[1], 2);
    EXPECT_EQ(changes[2], 4);
    EXPECT_EQ(changes[3], 0);
    EXPECT_EQ(at(1).sprite, game.sprites.find(at(1).frame ? "bbird2" : "bbird1"));
}

TEST_F(ObjectPass, TouchingIsTheLastStepOfEachTurn) {
    // The pickup rises 9 in its turn, which brings its box onto the balloon's square: the
    // balloon's bottom edge lies 4 above the box's top before the move and 5 below after.
    place("pistol", 1000, 0);
    at(0).flags |= ACTIVE;
    const HitBox box = object_hit_box(at(0));
    balloon_at(box.left - 30, box.top + 64 + 4);
    update_world_objects();
    EXPECT_EQ(game.currentWeapon, weapon("pistol"));
    EXPECT_TRUE(at(0).flags & DESTROYED);

    // No touching in the game-over state.
    game.currentWeapon = nullptr;
    place("bbird", 1010, 300);
    balloon_at(1010, 300);
    game.gameOver = 1;
    update_world_objects();
    EXPECT_EQ(game.hitThisFrame, 0);
    game.gameOver = 0;
    update_world_objects();
    EXPECT_EQ(game.hitThisFrame, 1);
}

TEST_F(ObjectPass, TheLevelsHintsAppearAsTheirObjectsComeIntoView) {
    load_level();
    balloon_at(0, 5000);
    std::vector<std::string> said;
    for (float camera = 200; camera < 5000; camera += 2) {
        game.cameraX = camera;
        update_world_objects();
        if (!game.messageText.empty() && (said.empty() || said.back() != game.messageText))
            said.push_back(game.messageText);
        if (camera == 900) {
            EXPECT_EQ(said.size(), 1u) << "only the stander so far";
        }
    }
    EXPECT_EQ(said,
              (std::vector<std::string>{
                  "Hey!", "It's dangerous to go alone!", "Take this!", "(Press Control to shoot!)",
                  "Pay attention to your string!", "(Double-tap to move faster!)"}));
}

}  // namespace
