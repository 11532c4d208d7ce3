#include "world/balloon.h"

#include <gtest/gtest.h>

#include <cmath>

#include "system/random.h"
#include "world/game_state.h"

namespace {

class Balloon : public ::testing::Test {
protected:
    void SetUp() override {
        clear_game_state();
        set_balloon_limits(64, 64);  // the size of the game's balloon image
        game.balloonX = 300;
        game.balloonY = 256;
        game.now = 10000;
    }

    // One frame of play: steering, then movement.
    void frame(const SteeringInput& in) {
        steer_balloon(in);
        move_balloon();
        game.now += 10;
    }
};

constexpr SteeringInput RIGHT{.right = true};
constexpr SteeringInput NOTHING{};
constexpr SteeringInput RIGHT_LET_GO{.horizontalReleased = true};

TEST_F(Balloon, HoldingRightAccelerates03PerFrameUpTo10) {
    for (int i = 1; i <= 40; ++i) {
        frame(RIGHT);
        EXPECT_NEAR(game.balloonVX, std::min(0.3f * i, 10.0f), 1e-4) << "frame " << i;
    }
}

TEST_F(Balloon, StartUpLeavesSteeringAtThePlainRate) {
    // From the cleared state, as at program start: the first press moves the balloon.
    clear_game_state();
    set_balloon_limits(64, 64);
    game.balloonX = 300;
    game.balloonY = 256;
    frame(RIGHT);
    EXPECT_NEAR(game.balloonVX, 0.3f, 1e-6);
    frame({.up = true});
    EXPECT_NEAR(game.balloonVY, 0.2f, 1e-6);
}

TEST_F(Balloon, DoubleTapBoostsOnlyWithinStrictly300ms) {
    struct Case {
        int gapMs;
        float expectedGain;
    };
    for (Case c : {Case{100, 0.9f}, Case{299, 0.9f}, Case{300, 0.3f}, Case{1000, 0.3f}}) {
        SetUp();
        frame(RIGHT);
        // The key goes up: one frame with nothing held and the release seen.
        steer_balloon(RIGHT_LET_GO);
        const int releasedAt = game.now;
        game.now = releasedAt + c.gapMs;
        game.balloonVX = 0;
        steer_balloon(RIGHT);
        EXPECT_NEAR(game.balloonVX, c.expectedGain, 1e-5) << "gap " << c.gapMs;
        // The boost stays while the key is held.
        steer_balloon(RIGHT);
        EXPECT_NEAR(game.balloonVX, 2 * c.expectedGain, 1e-5) << "gap " << c.gapMs;
    }
}

TEST_F(Balloon, BoostNeedsTheSameDirectionAndEndsWhenLetGo) {
    frame({.left = true});
    steer_balloon({.horizontalReleased = true});
    game.now += 50;
    game.balloonVX = 0;
    steer_balloon(RIGHT);  // the other direction: no boost
    EXPECT_NEAR(game.balloonVX, 0.3f, 1e-6);
    steer_balloon(NOTHING);
    EXPECT_EQ(game.horizontalBoost, 1);
    EXPECT_NEAR(game.balloonVX, 0.3f * 0.95f, 1e-6);
}

TEST_F(Balloon, VerticalDoubleTapDoublesAndUpStopsAtTheTop) {
    frame({.up = true});
    EXPECT_NEAR(game.balloonVY, 0.2f, 1e-6);
    steer_balloon({.verticalReleased = true});
    game.now += 100;
    game.balloonVY = 0;
    steer_balloon({.up = true});
    EXPECT_NEAR(game.balloonVY, 0.4f, 1e-6);

    // Holding Up has no speed limit until the balloon meets the top, where vy becomes 0.
    for (int i = 0; i < 200 && game.balloonY < BALLOON_MAX_Y; ++i) frame({.up = true});
    EXPECT_EQ(game.balloonY, BALLOON_MAX_Y);
    EXPECT_EQ(game.balloonVY, 0);
}

TEST_F(Balloon, PositionLimitsKeepTheSpeed) {
    game.balloonX = BALLOON_MIN_X + 2;
    game.balloonVX = -10;
    move_balloon();
    EXPECT_EQ(game.balloonX, BALLOON_MIN_X);
    EXPECT_EQ(game.balloonVX, -10);
    // Let go at the left limit: the speed decays but stays negative; the balloon rests there.
    for (int i = 0; i < 20; ++i) frame(NOTHING);
    EXPECT_LT(game.balloonVX, 0);
    EXPECT_EQ(game.balloonX, BALLOON_MIN_X);

    game.balloonVX = 25;  // over the limit from a recoil
    move_balloon();
    EXPECT_EQ(game.balloonVX, BALLOON_MAX_SPEED_X);
    game.balloonX = BALLOON_MAX_X - 1;
    move_balloon();
    EXPECT_EQ(game.balloonX, BALLOON_MAX_X);

    game.balloonY = BALLOON_MIN_Y + 1;
    game.balloonVY = -3;
    move_balloon();
    EXPECT_EQ(game.balloonY, BALLOON_MIN_Y);
    EXPECT_EQ(game.balloonVY, 0);
}

TEST_F(Balloon, TiltFollowsSpeedAndPoseAddsWobbleAndCamera) {
    game.balloonVX = 2;
    for (int i = 0; i < 200; ++i) update_balloon_pose();
    EXPECT_NEAR(game.balloonTilt, 10, 1e-3);

    game.cameraX = 1000;
    game.balloonX = 320;
    game.balloonY = 200;
    game.wobblePhase = std::acos(-1.0f);  // cos(phase / 2) = 0, sin(phase) = 0
    update_balloon_pose();
    EXPECT_NEAR(game.balloonWorldX, 1320, 1e-3);
    EXPECT_NEAR(game.balloonWorldY, 200, 1e-3);
    game.wobblePhase = 0;
    update_balloon_pose();
    EXPECT_NEAR(game.balloonWorldX, 1330, 1e-3);
}

TEST_F(Balloon, RunStartStringHas28PointsStraightDown) {
    start_balloon();
    game.health = START_HEALTH;
    lay_out_string();
    ASSERT_EQ(game.stringSegments.count(), 28);
    EXPECT_EQ(game.stringSegmentCount, 27);
    auto points = game.stringSegments.items();
    EXPECT_EQ(points[0].x, BALLOON_START_X + 32 + 7);
    EXPECT_EQ(points[0].y, BALLOON_START_Y - 64);
    for (int i = 1; i < 28; ++i) {
        EXPECT_EQ(points[i].x, points[0].x);
        EXPECT_FLOAT_EQ(points[i - 1].y - points[i].y, 7.5f);
        EXPECT_EQ(points[i].vx, 0);
    }
}

TEST_F(Balloon, StringFollowsTheAnchorAndFluttersOnlyWhenScrolling) {
    ASSERT_FLOAT_EQ(game.stringAnchorOffset, 25.6f);  // 0.4 of the image height
    game.health = START_HEALTH;
    lay_out_string();
    game.balloonWorldX = 700;
    game.balloonWorldY = 300;

    // Below speed 1 there is no flutter: two runs from the same state agree whatever the seed.
    game.scrollSpeed = 0.9f;
    random_seed(1);
    update_string();
    const auto calm = std::vector<StringPoint>(game.stringSegments.items().begin(),
                                               game.stringSegments.items().end());
    lay_out_string();
    random_seed(2);
    update_string();
    for (int i = 0; i < 28; ++i) EXPECT_EQ(game.stringSegments.items()[i].y, calm[i].y);

    // The anchor sits 0.4 heights below the image centre; point 1 (laid out at (339, 184.5))
    // moves 80 % of the way to the spot 5 units short of the anchor, then sinks by 2.
    const StringPoint& a = calm[0];
    EXPECT_FLOAT_EQ(a.x, 732);
    EXPECT_FLOAT_EQ(a.y, 300 - 32 - 25.6f);
    const float dx = a.x - 339, dy = a.y - 184.5f, d = std::hypot(dx, dy);
    EXPECT_NEAR(calm[1].x, 339 + 0.8f * (d - 5) * dx / d, 1e-2);
    EXPECT_NEAR(calm[1].y, 184.5f + 0.8f * (d - 5) * dy / d - 2, 1e-2);

    // At speed 3 the flutter makes points sink further, by up to 3 units each.
    lay_out_string();
    game.scrollSpeed = 3.5f;
    random_seed(3);
    update_string();
    float extra = 0;
    for (int i = 1; i < 28; ++i) extra += calm[i].vy - game.stringSegments.items()[i].vy;
    EXPECT_GT(extra, 0);
}

}  // namespace
