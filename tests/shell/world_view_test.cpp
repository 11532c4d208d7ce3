// The real game binary on a private X server, seen from outside: screenshots of its window
// during the intro and after the view has started to scroll, and real X key events steering
// the balloon.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/game_run.h"
#include "tests/support/x_server.h"

namespace {

using harness::Box;
using harness::Image;
using harness::Rgb;
using harness::Spot;

// The balloon template's lit red, shown as it is while no colour was chosen.
constexpr Rgb BALLOON_RED{255, 0, 0};
constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb GROUND{0xE0, 0xF0, 0xFF};  // colour value 0xFFF0E0

class WorldView : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << "Xvfb did not start";
        game = std::make_unique<harness::GameRun>(server.desktop(), "sf-view");
        ASSERT_TRUE(game->ready());
        ASSERT_TRUE(game->start());
        window = game->wait_window();
        ASSERT_NE(window, 0u) << "the game showed no window";
    }

    // Screenshots until one of the whole view satisfies the condition or about 20 s passed.
    template <class Condition>
    Image wait_for(Condition condition) const {
        return game->capture_until(
            window, [&](const Image& s) { return s.width == 640 && condition(s); }, 20, 0.2);
    }

    void hold(const std::string& key, bool down) const {
        ASSERT_TRUE(server.desktop().focus(window));
        ASSERT_TRUE(down ? server.desktop().key_down(key) : server.desktop().key_up(key));
    }

    harness::XServer server{"1024x768x24"};
    std::unique_ptr<harness::GameRun> game;
    unsigned long window = 0;
};

TEST_F(WorldView, IntroThenScrollingWorldAndSteeringByKeys) {
    // The intro: a white sky with the logo, the stander and the balloon on its string.
    const Image intro = wait_for([](const Image& s) { return s.at(20, 20) == WHITE; });
    ASSERT_EQ(intro.width, 640);
    ASSERT_EQ(intro.height, 480);
    const Spot balloon = intro.find(BALLOON_RED);
    EXPECT_GT(balloon.count, 200);
    // Balloon held at world x 700, shown at 500 while the view starts at 200.
    EXPECT_NEAR(balloon.x, 500 + 32, 12);
    EXPECT_NEAR(balloon.y, 480 - 256 + 32, 12);
    // The string hangs straight below it: black pixels in the column under the balloon.
    EXPECT_GT(intro.count(BLACK, {520, 300, 545, 430}), 40);
    // The logo over the left half (many colours, none of them the sky), the stander at 440.
    EXPECT_GT(intro.count_other({WHITE}, {150, 130, 480, 210}), 5000);
    EXPECT_GT(intro.count_other({WHITE, GROUND}, {440, 360, 560, 470}), 1500);
    EXPECT_GT(intro.count(GROUND, {0, 432, 640, 480}), 20000);

    // Later the sky takes a beat colour (each component 205..255, not white), the view has
    // scrolled (the logo has moved left), and backdrop blocks stand on the ground strip. The
    // blocks' sizes and places are random, so the view may have to scroll on until one stands
    // in it high enough.
    const auto blocks = [](const Image& s) {
        return s.count_other({s.at(20, 20), GROUND}, {0, 425, 640, 426});
    };
    const Image later =
        wait_for([&](const Image& s) { return !(s.at(20, 20) == WHITE) && blocks(s) > 40; });
    ASSERT_EQ(later.width, 640);
    const Rgb sky = later.at(20, 20);
    for (int c : {sky.r, sky.g, sky.b}) {
        EXPECT_GE(c, 184);  // 205 dimmed by up to a tenth
        EXPECT_LE(c, 255);
    }
    EXPECT_GT(blocks(later), 40) << "no backdrop block above the ground strip";
    EXPECT_GT(later.count(GROUND, {0, 440, 640, 480}), 15000);

    // Held arrow keys move the balloon: up, then right.
    const Image before = wait_for([](const Image& s) { return s.count(BALLOON_RED) > 200; });
    const Spot start = before.find(BALLOON_RED);
    // Each key is held until the balloon has moved clearly (or 20 s went by), so that slow
    // software frames only make the test wait longer.
    Spot lifted;
    hold("Up", true);
    wait_for([&](const Image& s) {
        lifted = s.find(BALLOON_RED);
        return lifted.count > 100 && lifted.y < start.y - 40;
    });
    hold("Up", false);
    EXPECT_LT(lifted.y, start.y - 40) << "holding Up did not lift the balloon";

    Spot moved;
    hold("Right", true);
    wait_for([&](const Image& s) {
        moved = s.find(BALLOON_RED);
        return moved.count > 100 && moved.x > lifted.x + 40;
    });
    hold("Right", false);
    EXPECT_GT(moved.x, lifted.x + 40) << "holding Right did not move the balloon right";
}

}  // namespace
