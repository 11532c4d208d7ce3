// Game pads in a run: SDL's virtual joysticks stand in for real pads, read by the frame's own
// input phase, and the real steering, firing and restart rules act on them. A pad of the
// controller kind is mapped by SDL (D-pad as buttons); any other virtual pad is a device SDL
// cannot map and keeps the raw joystick rules.
#include <gtest/gtest.h>

#include <vector>

#include "input/joystick.h"
#include "platform/joystick.h"
#include "shell/frame_input.h"
#include "shell/game_over.h"
#include "shell/level.h"
#include "tests/support/world_fixture.h"
#include "world/weapons.h"

namespace {

// SDL's mapped virtual controller: six axes, the fifteen buttons in SDL's controller order
// (A 0, B 1, X 2, Y 3, Back 4, Guide 5, Start 6, ..., D-pad up 11, down 12, left 13, right 14).
constexpr int SDL_A = 0, SDL_B = 1, SDL_X = 2, SDL_START = 6, SDL_DPAD_UP = 11, SDL_DPAD_LEFT = 13;

class PadsInARun : public RealWorld {
protected:
    void SetUp() override {
        RealWorld::SetUp();
        // Playing, the balloon in the middle of the view, no pad yet.
        game.joystickCount = examine_joysticks();
        ASSERT_EQ(game.joystickCount, 0);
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
        for (int p : pads_) hid_detach_virtual_pad(p);
        end_joysticks();
        RealWorld::TearDown();
    }

    int attach_raw() { return attach(hid_attach_virtual_pad(2, 4, 1)); }
    int attach_mapped() { return attach(hid_attach_virtual_pad(6, 15, 0, true)); }
    int attach(int pad) {
        EXPECT_NE(pad, 0);
        pads_.push_back(pad);
        return pad;
    }
    void detach(int pad) {
        hid_detach_virtual_pad(pad);
        std::erase(pads_, pad);
    }

    // Frames of the input phase and the steering phase; the last frame's input is kept.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            game.now += 16;
            refresh_input_devices();
            input_ = read_frame_input();
            steer_and_move_balloon(input_.steering);
        }
    }
    // One frame with firing: how many shots there are after it.
    int fire_frame() {
        frames(1);
        update_firing(input_.fire);
        return game.shots.count();
    }
    void arm() {
        take_weapon(kind("pistol"));
        game.lastShotTime = game.now - 1000;
        ASSERT_EQ(game.shots.count(), 0);
    }

    // With a pistol, presses and releases of the pad's buttons, one frame each, and the number
    // of shots after each frame.
    struct Step {
        int button, pressed, shots;
    };
    void expect_shots(int pad, std::initializer_list<Step> steps) {
        arm();
        for (const Step& s : steps) {
            hid_set_virtual_button(pad, s.button, s.pressed);
            EXPECT_EQ(fire_frame(), s.shots) << "SDL button " << s.button << " " << s.pressed;
        }
    }

    std::vector<int> pads_;
    FrameInput input_{};
};

TEST_F(PadsInARun, AnUnmappedDeviceSteersByStickAndHatAndFiresWithButtonsOneAndTwo) {
    const int pad = attach_raw();
    hid_set_virtual_axis(pad, 0, 32767);
    frames(20);
    EXPECT_GT(game.balloonVX, 0);
    const float right = game.balloonX;
    EXPECT_GT(right, 300);

    // The hat pushed up and left wins over the stick, which is still held right.
    hid_set_virtual_hat(pad, 0, 7);
    frames(40);
    EXPECT_LT(game.balloonVX, 0);
    EXPECT_LT(game.balloonX, right);
    EXPECT_GT(game.balloonVY, 0) << "up is a rising balloon";

    // Let go: the stick alone steers again, down this time.
    hid_set_virtual_hat(pad, 0, -1);
    hid_set_virtual_axis(pad, 0, 0);
    hid_set_virtual_axis(pad, 1, 32767);
    frames(40);
    EXPECT_LT(game.balloonVY, 0);

    // Raw buttons 0 and 1 are buttons 1 and 2 and fire; raw button 2 does not.
    expect_shots(pad, {{0, 1, 1}, {0, 0, 1}, {1, 1, 2}, {1, 0, 2}, {2, 1, 2}, {2, 1, 2}});
}

TEST_F(PadsInARun, AMappedPadSteersByStickAndDpadButtonsAndFiresWithAAndB) {
    const int pad = attach_mapped();
    hid_set_virtual_axis(pad, 0, 32767);
    frames(20);
    EXPECT_GT(game.balloonVX, 0);
    const float right = game.balloonX;

    // The D-pad's buttons (left and up) win over the stick, which is still held right.
    hid_set_virtual_button(pad, SDL_DPAD_LEFT, 1);
    hid_set_virtual_button(pad, SDL_DPAD_UP, 1);
    frames(40);
    EXPECT_LT(game.balloonVX, 0);
    EXPECT_LT(game.balloonX, right);
    EXPECT_GT(game.balloonVY, 0);
    hid_set_virtual_button(pad, SDL_DPAD_LEFT, 0);
    hid_set_virtual_button(pad, SDL_DPAD_UP, 0);
    hid_set_virtual_axis(pad, 0, 0);
    frames(1);
    EXPECT_FALSE(input_.steering.left || input_.steering.right || input_.steering.up);

    expect_shots(
        pad,
        {{SDL_A, 1, 1}, {SDL_A, 0, 1}, {SDL_B, 1, 2}, {SDL_B, 0, 2}, {SDL_X, 1, 2}, {SDL_X, 1, 2}});
}

TEST_F(PadsInARun, StartStartsANewRunLikeRButNotInTheIntro) {
    load_level();
    const int pad = attach_mapped();
    const int first = game.runCount;
    auto press_start = [&] {
        hid_set_virtual_button(pad, SDL_START, 1);
        frames(2);
        EXPECT_EQ(handle_restart_key(), 0) << "a run starts when Start is let go";
        hid_set_virtual_button(pad, SDL_START, 0);
        frames(1);
        return handle_restart_key();
    };
    ASSERT_EQ(game.intro, 1);
    EXPECT_EQ(press_start(), 0);
    game.intro = 0;
    frames(1);
    EXPECT_EQ(handle_restart_key(), 0) << "a Start let go in the intro started a run later";
    EXPECT_EQ(game.runCount, first);

    EXPECT_EQ(press_start(), 1);
    EXPECT_EQ(game.runCount, first + 1);
    EXPECT_EQ(game.intro, 1);
    // A raw device's seventh button is no Start.
    game.intro = 0;
    detach(pad);
    const int raw = hid_attach_virtual_pad(2, 8, 0);
    attach(raw);
    hid_set_virtual_button(raw, SDL_START, 1);
    frames(2);
    handle_restart_key();
    hid_set_virtual_button(raw, SDL_START, 0);
    frames(1);
    EXPECT_EQ(handle_restart_key(), 0);
    EXPECT_EQ(game.runCount, first + 1);
}

TEST_F(PadsInARun, APadPluggedInDuringPlayIsUsedAtOnceAndAPulledPadStopsAtOnce) {
    arm();
    frames(5);
    EXPECT_EQ(game.joystickCount, 0);

    // Plugged in with the stick held right and A held: the next frame steers and fires.
    const int pad = hid_attach_virtual_pad(6, 15, 0, true);
    attach(pad);
    hid_set_virtual_axis(pad, 0, 32767);
    hid_set_virtual_button(pad, SDL_A, 1);
    EXPECT_EQ(fire_frame(), 1);
    EXPECT_EQ(game.joystickCount, 1);
    EXPECT_TRUE(input_.steering.right);

    // Pulled out while held: from the next frame on, no steering and no shots.
    detach(pad);
    game.lastShotTime = game.now - 1000;
    EXPECT_EQ(fire_frame(), 1);
    EXPECT_EQ(game.joystickCount, 0);
    EXPECT_FALSE(input_.steering.right);
    EXPECT_FALSE(input_.fire);

    // A second pad plugged in later is found as well, an unmapped one this time.
    const int raw = attach_raw();
    hid_set_virtual_axis(raw, 1, -32768);
    frames(1);
    EXPECT_EQ(game.joystickCount, 1);
    EXPECT_TRUE(input_.steering.up);
}

}  // namespace
