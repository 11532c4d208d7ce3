/*
 * Checks how the camera picks its scroll speed and eases after a moving target. Each update moves
 * the scroll speed a little towards its goal, adds it to the target, and then closes a tenth of
 * the gap between camera and target. The fixture's fields are the whole input, so each test sets
 * the clock, intro and positions before it calls the update.
 */
#include "world/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "world/game_state.h"

namespace {

TEST(Camera, WantedSpeedGrowsWithTheLogOfWorldX) {
    struct Case {
        float x;
        float speed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // From 10 up, the speed equals the number of digits before the decimal point: 700 gives 3 and
    // 10000 gives 5. Smaller, negative and NaN positions give 1.
    for (Case c : {Case{-5000, 1}, Case{-0.5f, 1}, Case{0, 1}, Case{nan, 1}, Case{0.05f, 1},
                   Case{1e-6f, 1}, Case{0.5f, 1}, Case{9.9f, 1}, Case{10, 2}, Case{99, 2},
                   Case{700, 3}, Case{9999, 4}, Case{10000, 5}, Case{250000, 6}}) {
        EXPECT_EQ(wanted_scroll_speed(c.x), c.speed) << c.x;
    }
}

class CameraRun : public ::testing::Test {
protected:
    void SetUp() override {
        clear_game_state();
        game.cameraX = game.cameraTargetX = 200;
        game.wantedScrollSpeed = 2;
        game.intro = 1;
        game.runStartTime = 1000;
        game.balloonWorldX = 700;
        game.spawnThresholdX = 1e9f;  // no world extension in these tests
    }
};

TEST_F(CameraRun, StillForTheFirst2500msOfTheIntroThenEasesForward) {
    game.now = 3500;  // exactly 2500 ms: still
    for (int i = 0; i < 10; ++i) update_camera();
    EXPECT_EQ(game.cameraX, 200);
    EXPECT_EQ(game.scrollSpeed, 0);

    game.now = 3501;
    update_camera();
    EXPECT_NEAR(game.scrollSpeed, 0.06f, 1e-6);  // 2 % of the way to 3
    EXPECT_NEAR(game.cameraTargetX, 200.06f, 1e-3);
    EXPECT_NEAR(game.cameraX, 200.006f, 1e-3);

    // In the game-over state the target stands still while the camera keeps easing.
    game.gameOver = 1;
    const float target = game.cameraTargetX;
    update_camera();
    EXPECT_EQ(game.cameraTargetX, target);
}

TEST_F(CameraRun, ATouchSlidesTheViewBackTenPercentOfTheGap) {
    game.intro = 0;
    game.cameraX = 1000;
    game.cameraTargetX = 1000 - 320;
    game.scrollSpeed = 3;
    game.wantedScrollSpeed = 3;
    game.balloonWorldX = 1300;
    update_camera();
    // The speed eases from 3 to 3.02, so the target reaches 683.02 and the camera gives up a tenth
    // of 316.98, ending near 968.3.
    EXPECT_NEAR(game.cameraX, 1000 - (320 - 3.02f) * 0.1f, 1e-3);
}

}  // namespace
