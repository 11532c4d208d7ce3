// A game pad in a run: SDL's virtual joystick stands in for a real pad, read the way the frame
// loop reads it, and the real steering and firing rules act on it.
#include <gtest/gtest.h>

#include "input/joystick.h"
#include "platform/joystick.h"
#include "shell/frame_input.h"
#include "tests/shell/world_fixture.h"
#include "world/weapons.h"

namespace {

class PadInARun : public RealWorld {
protected:
    void SetUp() override {
        RealWorld::SetUp();
        pad_ = hid_attach_virtual_pad(2, 4, 1);
        ASSERT_NE(pad_, 0);
        game.joystickCount = examine_joysticks();
        ASSERT_EQ(game.joystickCount, 1);
        // Playing, the balloon in the middle of the view.
        game.intro = 0;
        game.gameOver = 0;
        game.audioAvailable = 0;
        game.musicStartTime = game.now;
        game.musicLength = 96050;
        game.cameraX = 1000;
        game.balloonX = 300;
        game.balloonY = 250;
    }
    void TearDown() override {
        hid_detach_virtual_pad(pad_);
        end_joysticks();
        RealWorld::TearDown();
    }

    // Frames of the loop's pad reading and the steering phase.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            game.now += 16;
            read_joystick(0);  // phase 2, as the frame loop does with a pad
            update_intro_or_steering(read_frame_input().steering);
        }
    }

    int pad_ = 0;
};

TEST_F(PadInARun, StickAndDpadSteerTheBalloon) {
    hid_set_virtual_axis(pad_, 0, 32767);
    frames(20);
    EXPECT_GT(game.balloonVX, 0);
    const float right = game.balloonX;
    EXPECT_GT(right, 300);

    // The D-pad pushed up and left wins over the stick, which is still held right.
    hid_set_virtual_hat(pad_, 0, 7);
    frames(40);
    EXPECT_LT(game.balloonVX, 0);
    EXPECT_LT(game.balloonX, right);
    EXPECT_GT(game.balloonVY, 0) << "up is a rising balloon";

    // Let go: the stick alone steers again, down this time.
    hid_set_virtual_hat(pad_, 0, -1);
    hid_set_virtual_axis(pad_, 0, 0);
    hid_set_virtual_axis(pad_, 1, 32767);
    frames(40);
    EXPECT_LT(game.balloonVY, 0);
}

TEST_F(PadInARun, ButtonsOneAndTwoFire) {
    take_weapon(kind("pistol"));
    game.lastShotTime = game.now - 1000;
    ASSERT_EQ(game.shots.count(), 0);

    hid_set_virtual_button(pad_, 0, 1);  // button 1
    frames(1);
    update_firing(read_frame_input().fire);
    EXPECT_EQ(game.shots.count(), 1);

    hid_set_virtual_button(pad_, 0, 0);
    frames(1);
    update_firing(read_frame_input().fire);
    EXPECT_EQ(game.shots.count(), 1);

    hid_set_virtual_button(pad_, 1, 1);  // button 2
    frames(1);
    update_firing(read_frame_input().fire);
    EXPECT_EQ(game.shots.count(), 2);

    hid_set_virtual_button(pad_, 1, 0);
    hid_set_virtual_button(pad_, 2, 1);  // button 3 does not fire
    frames(1);
    update_firing(read_frame_input().fire);
    frames(1);
    update_firing(read_frame_input().fire);
    EXPECT_EQ(game.shots.count(), 2);
}

}  // namespace
