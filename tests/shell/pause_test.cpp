// Pause on the real game binary, seen from outside on a private X server: P pauses and
// resumes, losing the focus pauses, and a hidden window holds the run. A held run shows one
// still picture with the pause box and does not move on, however long it is held.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/game_run.h"
#include "tests/support/x_server.h"

namespace {

using harness::Image;

class Pause : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << "Xvfb did not start";
        // No key repeat: a held P must reach the game as one press and one release.
        ASSERT_EQ(desktop().tool({"xset", "r", "off"}).status, 0);
        game = std::make_unique<harness::GameRun>(desktop(), "sf-pause");
        ASSERT_TRUE(game->ready());
        ASSERT_TRUE(game->start());
        window = game->wait_window();
        ASSERT_NE(window, 0u) << "the game showed no window";
    }

    harness::Desktop desktop() const { return server.desktop(); }

    // The window's pixels; empty when they cannot be read (hidden).
    Image picture() const { return desktop().capture(window); }

    // A key held across a few frames, so that the game sees it held and then released.
    void tap(const std::string& key) const { desktop().press(window, key, 0.3); }

    // True when two pictures taken a second apart are the same, pixel for pixel. In play the
    // sky changes colour every half second and the view scrolls, so only a held run passes.
    bool stands_still() const {
        const Image first = picture();
        harness::pause_for(1.2);
        return !first.empty() && picture() == first;
    }

    // Waits (about 20 s at most) until the run is held with the centre box showing: the box
    // with dark text two thirds down the screen, in a picture that a look half a second later
    // finds unchanged. The box alone is not enough: the run's own centre messages look alike,
    // and a slow machine may show one for a few frames more before the pause takes hold.
    bool shows_pause_box() const {
        for (int i = 0; i < 20; ++i) {
            const Image shown = game->capture_until(window, has_centre_box, 20, 0.2);
            if (!has_centre_box(shown)) return false;
            harness::pause_for(0.5);
            if (picture() == shown) return true;
        }
        return false;
    }

    static bool has_centre_box(const Image& shown) {
        if (shown.width != 640 || shown.height != 480) return false;
        int dark = 0;
        for (int y = 318; y < 336; ++y)
            for (int x = 270; x < 370; ++x) {
                const harness::Rgb p = shown.at(x, y);
                dark += p.r < 128 && p.g < 128 && p.b < 128;
            }
        return shown.count({255, 255, 255}, {270, 318, 370, 336}) > 600 && dark > 60;
    }

    // Waits (about 20 s at most) until the picture changes: the run moves.
    bool moves() const {
        for (int i = 0; i < 20; ++i)
            if (!stands_still()) return true;
        return false;
    }

    harness::XServer server{"1024x768x24"};
    std::unique_ptr<harness::GameRun> game;
    unsigned long window = 0;
};

}  // namespace

TEST_F(Pause, PFocusLossAndHidingHoldTheRunUntilPResumesIt) {
    ASSERT_TRUE(moves()) << "the intro scrolls";

    // P pauses: the picture stands still with the pause box, and P again lets the run go on.
    tap("p");
    ASSERT_TRUE(shows_pause_box());
    EXPECT_TRUE(stands_still()) << "a paused run does not move";
    tap("p");
    EXPECT_TRUE(moves()) << "P resumes";

    const unsigned long root = desktop().root();
    ASSERT_NE(root, 0u);
    // Losing the keyboard focus pauses; getting it back does not resume, P does.
    desktop().focus(root);
    ASSERT_TRUE(shows_pause_box()) << "losing the focus pauses";
    EXPECT_TRUE(stands_still()) << "losing the focus pauses";
    const Image held = picture();

    // Hidden for a while, the run does not move on: shown again, it shows the same picture.
    const std::string id = std::to_string(window);
    desktop().tool({"xdotool", "windowunmap", "--sync", id});
    harness::pause_for(1.5);
    ASSERT_TRUE(game->running());
    desktop().tool({"xdotool", "windowmap", "--sync", id});
    const Image back = game->capture_until(
        window, [&](const Image& i) { return i == held; }, 5);
    EXPECT_TRUE(back == held)
        << "the picture after the window came back is the one it was hidden with";

    tap("p");
    EXPECT_TRUE(moves()) << "P resumes after the window came back";
    ASSERT_TRUE(game->running());
}

// Taps too short for any frame, sent in one go: while the run is paused, P still resumes it and
// Escape still ends the game, as in play, wherever the tap falls between two looks at the keys.
TEST_F(Pause, QuickTapsWhilePausedCount) {
    ASSERT_TRUE(moves()) << "the intro scrolls";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        tap("p");
        ASSERT_TRUE(shows_pause_box());
        ASSERT_TRUE(desktop().focus(window));
        ASSERT_EQ(desktop().tool({"xdotool", "keydown", "p", "keyup", "p"}).status, 0);
        EXPECT_TRUE(moves()) << "a quick tap of P did not resume";
    }
    tap("p");
    ASSERT_TRUE(shows_pause_box());
    ASSERT_TRUE(desktop().focus(window));
    ASSERT_EQ(desktop().tool({"xdotool", "keydown", "Escape", "keyup", "Escape"}).status, 0);
    // Ended (the quit path and its exit code are the quit tests' matter).
    EXPECT_TRUE(game->wait_all_gone()) << "a quick tap of Escape did not end the paused game";
}
