#include "display/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/sprite.h"
#include "platform/gl_context.h"
#include "platform/video.h"
#include "system/program.h"
#include "tests/support/desktop.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"
#include "windows/windows.h"

namespace {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_X_DISPLAY();
        init_event_queue();
        init_windows();
        init_sprites();
        ASSERT_NE(open_window(0, 0, 0, 640, 480, "screen test", 0x1060), 0);
    }
    void TearDown() override {
        close_screen();
        end_windows();
    }
    static std::string desktop_size() {
        std::string out = xtest::run("xrandr 2>/dev/null | grep -o 'current [0-9]* x [0-9]*'");
        return out;
    }
};

TEST_F(ScreenTest, AWindowedScreenCoversTheRequestedPartOfTheContent) {
    struct Case {
        int y, height, expectedBottom;
    };
    // Rows are counted from the bottom of the 480-row content area.
    const Case cases[] = {{0, 480, 0}, {20, 400, 60}, {100, 100, 280}};
    for (const Case& c : cases) {
        ASSERT_EQ(open_window_screen(window_handle(0), 0, c.y, 640, c.height, 0, 0, 0), 1);
        const Screen& s = screen_state();
        EXPECT_TRUE(s.open);
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.windowed, 1);
        EXPECT_EQ(s.bufferX, 0);
        EXPECT_EQ(s.bufferY, c.expectedBottom);
        EXPECT_EQ(s.textureTarget, 0x84F5u);
    }
}

TEST_F(ScreenTest, ClearingFillsOnlyTheScreensPartWithTheColour) {
    ASSERT_EQ(open_window_screen(window_handle(0), 0, 20, 640, 400), 1);
    // Red is the low byte, blue the high byte; alpha is 0.
    clear_screen(0x0000FF);
    EXPECT_EQ(read_gl_pixel(320, 240) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(read_gl_pixel(0, 60) & 0xFFFFFF, 0x0000FFu);  // first row of the screen
    EXPECT_EQ(read_gl_pixel(0, 59) & 0xFFFFFF, 0u);         // below it: untouched
    clear_screen(0xFFFFFF);
    EXPECT_EQ(read_gl_pixel(639, 459) & 0xFFFFFF, 0xFFFFFFu);
    clear_screen(0xFF0000);
    EXPECT_EQ(read_gl_pixel(10, 100) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(flip_screen(), 1);
}

TEST_F(ScreenTest, ThePresentedFrameIsVisibleFromOutside) {
    ASSERT_EQ(open_window_screen(window_handle(0), 0, 0, 640, 480), 1);
    std::string id = std::to_string(host_window_system_id(window_handle(0)));
    std::string pixel;
    for (int i = 0; i < 20; ++i) {
        clear_screen(0x00FF00);  // green
        flip_screen();
        while (poll_window_event() != EVENT_NONE) {
        }
        pixel =
            xtest::run("import -window " + id + " -crop 1x1+320+240 -depth 8 txt:- 2>/dev/null");
        if (pixel.find("#00FF00") != std::string::npos) break;
    }
    EXPECT_NE(pixel.find("#00FF00"), std::string::npos) << pixel;
}

TEST_F(ScreenTest, ClosingReleasesEverySpriteAndClosingTwiceIsHarmless) {
    ASSERT_EQ(open_window_screen(window_handle(0), 0, 0, 640, 480), 1);
    clear_screen(0xFFFFFF);
    ASSERT_NE(grab_screen_sprite(3, 0, 0, 8, 8), 0);
    ASSERT_NE(find_sprite(3), nullptr);
    close_screen();
    EXPECT_FALSE(screen_is_open());
    EXPECT_EQ(find_sprite(3), nullptr);
    EXPECT_FALSE(gl_context_exists());
    close_screen();
    EXPECT_EQ(flip_screen(), 1);

    // Reopening replaces the old screen, which releases its sprites too.
    ASSERT_EQ(open_window_screen(window_handle(0), 0, 0, 640, 480), 1);
    ASSERT_NE(grab_screen_sprite(4, 0, 0, 8, 8), 0);
    ASSERT_EQ(open_window_screen(window_handle(0), 0, 0, 640, 480), 1);
    EXPECT_EQ(find_sprite(4), nullptr);
}

TEST_F(ScreenTest, OpeningFailsOnAMissingWindowOrAnUnofferedMode) {
    EXPECT_EQ(open_window_screen(0, 0, 0, 640, 480), 0);
    EXPECT_EQ(open_window_screen(window_handle(0), 0, 0, 0, 480), 0);
    EXPECT_FALSE(screen_is_open());

    // The test display is 1024 x 768 and offers no 640 x 480 mode: nothing may change, and an
    // open screen stays open with its sprites.
    std::string before = desktop_size();
    EXPECT_EQ(open_full_screen(640, 480, 32, "Skyfloater"), 0);
    EXPECT_FALSE(screen_is_open());
    ASSERT_EQ(open_window_screen(window_handle(0), 0, 0, 640, 480), 1);
    ASSERT_NE(grab_screen_sprite(5, 0, 0, 8, 8), 0);
    EXPECT_EQ(open_full_screen(640, 480, 32, "Skyfloater"), 0);
    EXPECT_EQ(open_full_screen(1024, 768, 16, "Skyfloater"), 0);  // size offered, depth not
    EXPECT_EQ(open_full_screen(0, 768, 32, "Skyfloater"), 0);
    EXPECT_TRUE(screen_is_open());
    EXPECT_EQ(screen_state().windowed, 1);
    EXPECT_TRUE(gl_context_exists());
    EXPECT_NE(find_sprite(5), nullptr);
    EXPECT_EQ(desktop_size(), before);
}

// Full screen needs a display that offers 640 x 480: a copy of this test program runs the
// checks below on a private 640x480x24 server.
TEST(FullScreen, OpensOnTheExactModeAndClosesCleanly) {
    if (std::getenv("SF_FULL_SCREEN_CHILD")) {
        init_event_queue();
        init_windows();
        init_sprites();
        // The title is Latin-1: task bars and window lists show it in UTF-8.
        ASSERT_EQ(open_full_screen(640, 480, 32,
                                   "Sky\xE9"
                                   "floater: full"),
                  1);
        const Screen& s = screen_state();
        EXPECT_TRUE(s.open);
        EXPECT_EQ(s.windowed, 0);
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, 480);
        EXPECT_EQ(s.bufferY, 0);
        EXPECT_EQ(s.textureTarget, 0x84F5u);
        std::string id = std::to_string(host_window_system_id(s.window));
        const auto shown =
            harness::Desktop::from_environment().window(host_window_system_id(s.window));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title,
                  "Sky\xC3\xA9"
                  "floater: full");
        std::string info = xtest::run("xwininfo -id " + id);
        EXPECT_NE(info.find("Absolute upper-left X:  0\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Width: 640"), std::string::npos) << info;
        clear_screen(0x0000FF);
        EXPECT_EQ(read_gl_pixel(5, 5) & 0xFFFFFF, 0x0000FFu);
        EXPECT_EQ(flip_screen(), 1);
        ASSERT_NE(grab_screen_sprite(2, 0, 0, 4, 4), 0);
        close_screen();
        EXPECT_EQ(find_sprite(2), nullptr);
        EXPECT_FALSE(gl_context_exists());
        // The window made for full screen goes with it.
        EXPECT_NE(xtest::status("xwininfo -id " + id + " >/dev/null 2>&1"), 0);
        return;
    }
    xtest::XServer server("640x480x24");
    ASSERT_TRUE(server.start());
    std::string self = program_filename();
    std::string run = server.env() + "SF_FULL_SCREEN_CHILD=1 '" + self +
                      "' --gtest_filter=FullScreen.OpensOnTheExactModeAndClosesCleanly";
    std::string out = xtest::run(run + " 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
}

}  // namespace
