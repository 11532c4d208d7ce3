// The real game from its start to the end of a run and a restart: the balloon, painted in a
// colour nothing else in the game uses, is held down at the bottom of the view with real X key
// events, where the level's stop sign and the ground kinds behind it hit it until its health
// runs out. Then the balloon is gone while the result message shows, and R brings it back in a
// new run's intro. The run, the first of a fresh install, set a record: it is on disk from its
// game over on, so a kill of the game afterwards loses nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "shell/settings.h"
#include "system/text.h"

#include "tests/support/game_run.h"
#include "tests/support/x_server.h"

namespace {

using harness::Image;
using harness::Rgb;

// The colour given with "-c" (blue, green, red as the option reads it): lit side (18, 254, 60).
constexpr const char* BALLOON_OPTION = "3CFE12";
constexpr Rgb LIT{0x12, 0xFE, 0x3C};
constexpr Rgb WHITE{255, 255, 255};
constexpr Rgb BLACK{0, 0, 0};

// Pixels of the balloon's lit colour (a little tolerance for the texture's filtering).
int balloon_pixels(const Image& f) {
    return f.count(LIT, {}, 7);
}

// The centre message box: a white box two thirds down the view, framed in black.
bool message_box(const Image& f) {
    return f.at(320, 318) == WHITE && f.at(320, 315) == BLACK;
}

// The record a settings file holds when its check line matches; -1 otherwise.
float stored_record(const std::string& text) {
    const size_t end = text.find('\n');
    const std::string first = text.substr(0, end);
    const std::string number = text_field(first, ' ', 1);
    const size_t checkEnd = text.find('\n', end + 1);
    if (end == std::string::npos || checkEnd == std::string::npos ||
        text.substr(end + 1, checkEnd - end - 1) != check_line(number))
        return -1;
    return parse_decimal(number);
}

bool white_sky(const Image& f) {
    return f.at(600, 10) == WHITE;
}

bool whole_view(const Image& f) {
    return f.width == 640 && f.height == 480;
}

TEST(GameOver, HitsEndTheRunAndRStartsANewOne) {
    harness::XServer server{"1024x768x24"};
    ASSERT_TRUE(server.start()) << "Xvfb could not be started";
    const harness::Desktop desktop = server.desktop();
    harness::GameRun game(desktop, "sf-gameover");
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(game.start({"-w", "-c", BALLOON_OPTION}));
    const unsigned long window = game.wait_window();
    ASSERT_NE(window, 0u) << "no game window";
    ASSERT_TRUE(desktop.focus(window));

    // The intro: white sky, the balloon hanging in it.
    Image f = game.capture_until(window, [](const Image& s) {
        return whole_view(s) && white_sky(s) && balloon_pixels(s) > 200;
    });
    ASSERT_TRUE(whole_view(f) && white_sky(f)) << "the intro's white sky";
    ASSERT_GT(balloon_pixels(f), 200) << "the balloon in its colour";

    // Down and Right held for the whole run: the balloon sits in the bottom right corner of
    // its limits, where the ground kinds come up.
    ASSERT_TRUE(desktop.key_down("Down") && desktop.key_down("Right"));
    int goneFrames = 0;
    f = game.capture_until(
        window,
        [&](const Image& s) {
            if (!whole_view(s)) return false;
            goneFrames = balloon_pixels(s) == 0 && !white_sky(s) ? goneFrames + 1 : 0;
            return goneFrames >= 3 && message_box(s);
        },
        100, 0.4);  // well over a minute of play, within the test time limit
    const bool over = goneFrames >= 3 && message_box(f);
    desktop.key_up("Down");
    desktop.key_up("Right");
    ASSERT_TRUE(game.running()) << "the game ended by itself";
    ASSERT_TRUE(over) << "the run did not end with the balloon gone and the result shown";

    // R: a new run, with its intro and the balloon back.
    ASSERT_TRUE(desktop.press(window, "r", 0.15));
    f = game.capture_until(window, [](const Image& s) {
        return whole_view(s) && white_sky(s) && balloon_pixels(s) > 200;
    });
    EXPECT_TRUE(whole_view(f) && white_sky(f) && balloon_pixels(f) > 200)
        << "R did not start a new run";

    // Killed outright in the new run: the record of the run before is on disk all the same.
    game.signal(SIGKILL);
    EXPECT_EQ(game.wait_exit(), 128 + SIGKILL);
    const std::string saved = harness::read_file(game.settings());
    EXPECT_GT(stored_record(saved), 0.0f) << saved;
}

}  // namespace
