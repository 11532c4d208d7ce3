#include "display/screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "display/canvas.h"
#include "display/image_codec.h"
#include "display/sprite.h"
#include "display/transformed_sprite.h"
#include "platform/gl_context.h"
#include "platform/video.h"
#include "system/program.h"
#include "tests/display/gl_screen.h"
#include "tests/support/desktop.h"
#include "tests/support/x_server.h"
#include "tests/support/x_session.h"
#include "windows/windows.h"

namespace {

// The window's contents as the X server shows them: what was presented, seen from outside.
struct Shown {
    int width = 0, height = 0;
    std::string rgb;
    // The colour at (x, y), 0xBBGGRR; -1 outside.
    int64_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return -1;
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return uint8_t(rgb[i]) | uint8_t(rgb[i + 1]) << 8 | uint8_t(rgb[i + 2]) << 16;
    }
};

Shown shown(unsigned long window) {
    const std::string id = std::to_string(window);
    Shown s;
    const std::string size =
        harness::shell_output("xwininfo -id " + id + " | grep -E '^  (Width|Height):'");
    if (std::sscanf(size.c_str(), " Width: %d Height: %d", &s.width, &s.height) != 2) return {};
    s.rgb = harness::shell_output("import -window " + id + " -depth 8 rgb:- 2>/dev/null");
    if (s.rgb.size() != static_cast<size_t>(s.width) * s.height * 3) return {};
    return s;
}

// Presents the same frame until the window shows the colour at (x, y) (frames reach the X
// server a little after the swap), then returns what it shows.
template <class Draw>
Shown present_until(unsigned long window, Draw draw, int x, int y, int64_t colour) {
    Shown s;
    for (int i = 0; i < 40; ++i) {
        draw();
        flip_screen();
        s = shown(window);
        if (s.at(x, y) == colour) break;
    }
    return s;
}

constexpr int64_t BLACK = 0, RED = 0x0000FF, GREEN = 0x00FF00;

// A red frame with a green box over its top-left quarter.
void draw_quarter_frame() {
    clear_screen(RED);
    if (begin_drawing(screen_canvas())) {
        fill_box(0, 0, screen_width() / 2, screen_height() / 2, GREEN);
        end_drawing();
    }
}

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
        std::string out =
            harness::shell_output("xrandr 2>/dev/null | grep -o 'current [0-9]* x [0-9]*'");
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
        EXPECT_EQ(s.textureTarget, 0x0DE1u);
        EXPECT_TRUE(gl_context_is_es());  // Mesa has OpenGL ES 3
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
    // The window may take a while to be mapped on a busy machine: keep presenting for up to
    // twenty seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        clear_screen(0x00FF00);  // green
        flip_screen();
        while (poll_window_event() != EVENT_NONE) {
        }
        pixel = harness::shell_output("import -window " + id +
                                      " -crop 1x1+320+240 -depth 8 txt:- 2>/dev/null");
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

TEST_F(ScreenTest, OpeningFailsOnAMissingWindowAndARefusedFullScreenChangesNothing) {
    EXPECT_EQ(open_window_screen(0, 0, 0, 640, 480), 0);
    EXPECT_EQ(open_window_screen(window_handle(0), 0, 0, 0, 480), 0);
    EXPECT_EQ(open_window_screen(window_handle(0), 0, 0, 640, -1), 0);
    EXPECT_FALSE(screen_is_open());

    // Sizes and depths no display shows are refused before anything changes: the open screen
    // stays open with its sprites, and the display keeps its mode.
    const std::string before = desktop_size();
    ASSERT_EQ(open_window_screen(window_handle(0), 0, 0, 640, 480), 1);
    ASSERT_NE(grab_screen_sprite(5, 0, 0, 8, 8), 0);
    struct Request {
        int width, height, depth;
    };
    for (const Request& r :
         {Request{0, 480, 32}, {640, -480, 32}, {40000, 480, 32}, {640, 480, 0}, {640, 480, 33}}) {
        EXPECT_EQ(open_full_screen(r.width, r.height, r.depth, "Skyfloater"), 0)
            << r.width << " x " << r.height << " x " << r.depth;
        EXPECT_TRUE(screen_is_open());
        EXPECT_EQ(screen_state().windowed, 1);
        EXPECT_TRUE(gl_context_exists());
        EXPECT_NE(find_sprite(5), nullptr);
    }
    EXPECT_EQ(desktop_size(), before);
}

// Full screen changes the display it is on, and a test that reads back what the server shows
// must not have windows of tests beside it over its own: a copy of this test program runs such
// a test on a private server of its own, with the environment given. The copy ends while its
// server still runs, as every test program does, and the server goes after it.
void run_on_private_server(const char* screen, const std::string& env = "") {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    harness::XServer server(screen);
    ASSERT_TRUE(server.start());
    const std::string run = server.env() + env + " SF_FULL_SCREEN_CHILD=1 '" + program_filename() +
                            "' --gtest_filter=" + test->test_suite_name() + "." + test->name();
    const std::string out = harness::shell_output(run + " 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
}

bool in_child() {
    if (!std::getenv("SF_FULL_SCREEN_CHILD")) return false;
    init_event_queue();
    init_windows();
    init_sprites();
    init_drawing();
    return true;
}

std::string root_size() {
    return harness::shell_output("xwininfo -root | grep -E '^  (Width|Height):'");
}

// A driver without OpenGL ES (Mesa told to offer none) gets a desktop core context, on which
// the same quad program draws sprites, blended, and the canvas's write-back.
TEST(OwnServerScreen, WithoutOpenGLESTheSameDrawingRunsOnACoreContext) {
    if (!in_child()) {
        run_on_private_server("1024x768x24", "MESA_GLES_VERSION_OVERRIDE=2.0");
        return;
    }
    ASSERT_NE(open_window(0, 0, 0, 640, 480, "core context", 0x1060), 0);
    ASSERT_EQ(open_window_screen(window_handle(0), 0, 0, 640, 480), 1);
    EXPECT_FALSE(gl_context_is_es());
    init_transformed_sprites();
    init_image_decoding();
    register_bmp_decoder();
    // A 2 x 2 sprite: blue, white / green, black, stretched over 200 x 200 at half strength.
    const auto bmp = gltest::make_bmp(2, 2, [](int x, int y) {
        static const uint32_t colours[2][2] = {{0xFF0000, 0xFFFFFF}, {0x00FF00, 0x000000}};
        return colours[y][x];
    });
    ASSERT_NE(load_sprite_from_memory(1, bmp.data(), SPRITE_TRANSFORMABLE, bmp.size()), 0);
    const int sprite = create_transformed_sprite(NEW_OBJECT, 1);
    ASSERT_NE(sprite, 0);
    zoom_transformed_sprite(sprite, 200, 200);
    draw_quarter_frame();
    begin_transformed_pass();
    display_transformed_sprite_alpha(sprite, 400, 200, 128);
    end_transformed_pass();
    EXPECT_EQ(gltest::screen_pixel(10, 10), GREEN);
    EXPECT_EQ(gltest::screen_pixel(330, 10), RED);
    // Half of the texel over the red sky, each channel within a level of the exact mix.
    const auto near = [](uint32_t got, uint32_t want) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int(got >> shift & 255) - int(want >> shift & 255)) > 1) return false;
        return true;
    };
    EXPECT_PRED2(near, gltest::screen_pixel(450, 250), 0x80007Fu);  // blue over red
    EXPECT_PRED2(near, gltest::screen_pixel(550, 250), 0x8080FFu);  // white over red
    EXPECT_PRED2(near, gltest::screen_pixel(450, 350), 0x00807Fu);  // green over red
    close_screen();
}

TEST(OwnServerScreen, AResizedWindowShowsTheScreenScaledToFitWhileItStays640By480) {
    if (!in_child()) {
        run_on_private_server("1024x768x24");
        return;
    }
    ASSERT_NE(open_window(0, 0, 0, 640, 480, "screen test", 0x1060), 0);
    ASSERT_EQ(open_window_screen(window_handle(0), 0, 0, 640, 480), 1);
    const unsigned long id = host_window_system_id(window_handle(0));
    const auto resize = [&](int width, int height) {
        ASSERT_EQ(harness::shell_status("xdotool windowsize " + std::to_string(id) + " " +
                                        std::to_string(width) + " " + std::to_string(height)),
                  0);
        int w = 0, h = 0;
        ASSERT_TRUE(harness::pump_until([] { poll_window_event(); },
                                        [&] {
                                            return host_window_content_size(window_handle(0), &w,
                                                                            &h) &&
                                                   w == width && h == height;
                                        }));
        flip_screen();  // the new size is taken for the next frame
    };

    // Kept on the 1024 x 768 test display, where the server can show all of it.
    ASSERT_EQ(harness::shell_status("xdotool windowmove " + std::to_string(id) + " 0 0"), 0);
    // 1000 x 600: scaled by 1.25 to 800 x 600, with bars of 100 pixels left and right.
    resize(1000, 600);
    const Screen& s = screen_state();
    EXPECT_TRUE(s.scaled);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.shownX, 100);
    EXPECT_EQ(s.shownY, 0);
    EXPECT_EQ(s.shownWidth, 800);
    EXPECT_EQ(s.shownHeight, 600);
    Shown wide = present_until(id, draw_quarter_frame, 800, 500, RED);
    ASSERT_EQ(wide.width, 1000);
    struct Point {
        int x, y;
        int64_t colour;
    };
    for (const Point& p : {Point{10, 300, BLACK}, Point{95, 10, BLACK}, Point{105, 5, GREEN},
                           Point{495, 295, GREEN}, Point{505, 305, RED}, Point{895, 595, RED},
                           Point{905, 300, BLACK}, Point{995, 595, BLACK}})
        EXPECT_EQ(wide.at(p.x, p.y), p.colour) << p.x << ", " << p.y;
    // Reads still see the screen's own 640 x 480 pixels.
    EXPECT_EQ(read_gl_pixel(319, 240) & 0xFFFFFF, GREEN);  // GL rows count from the bottom
    EXPECT_EQ(read_gl_pixel(320, 240) & 0xFFFFFF, RED);
    EXPECT_EQ(read_gl_pixel(319, 239) & 0xFFFFFF, RED);
    ASSERT_NE(grab_screen_sprite(6, 0, 0, 640, 480), 0);
    EXPECT_EQ(sprite_width(6), 640);
    EXPECT_EQ(sprite_height(6), 480);

    // Taller than wide: bars above and below.
    resize(640, 760);
    EXPECT_EQ(s.shownX, 0);
    EXPECT_EQ(s.shownY, 140);
    EXPECT_EQ(s.shownHeight, 480);
    Shown tall = present_until(id, draw_quarter_frame, 600, 600, RED);
    EXPECT_EQ(tall.at(320, 130), BLACK);
    EXPECT_EQ(tall.at(10, 150), GREEN);
    EXPECT_EQ(tall.at(320, 630), BLACK);

    // Back to the size it was opened at: drawn straight into the window again.
    resize(640, 480);
    EXPECT_FALSE(s.scaled);
    EXPECT_EQ(s.bufferY, 0);
    Shown back = present_until(id, draw_quarter_frame, 600, 400, RED);
    EXPECT_EQ(back.at(10, 10), GREEN);
    EXPECT_NE(find_sprite(6), nullptr);  // sprites live on through every change
}

TEST(FullScreen, OpensOnTheExactModeAndClosesCleanly) {
    if (in_child()) {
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
        EXPECT_FALSE(s.scaled);
        EXPECT_EQ(s.textureTarget, 0x0DE1u);
        std::string id = std::to_string(host_window_system_id(s.window));
        const auto shown =
            harness::Desktop::from_environment().window(host_window_system_id(s.window));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title,
                  "Sky\xC3\xA9"
                  "floater: full");
        std::string info = harness::shell_output("xwininfo -id " + id);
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
        EXPECT_NE(harness::shell_status("xwininfo -id " + id + " >/dev/null 2>&1"), 0);
        return;
    }
    run_on_private_server("640x480x24");
}

// 1280 x 720 offers no 640 x 480: the desktop keeps its mode and the screen is shown scaled by
// 1.5 to 960 x 720, with bars of 160 pixels left and right.
TEST(FullScreen, WithoutTheModeCoversTheDesktopWithTheScreenScaled) {
    if (in_child()) {
        const std::string desktop = root_size();
        ASSERT_EQ(open_full_screen(640, 480, 32, "Skyfloater"), 1);
        const Screen& s = screen_state();
        EXPECT_EQ(s.windowed, 0);
        EXPECT_TRUE(s.scaled);
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, 480);
        EXPECT_EQ(s.shownX, 160);
        EXPECT_EQ(s.shownWidth, 960);
        EXPECT_EQ(s.shownHeight, 720);
        const unsigned long id = host_window_system_id(s.window);
        const std::string info = harness::shell_output("xwininfo -id " + std::to_string(id));
        EXPECT_NE(info.find("Absolute upper-left X:  0\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Absolute upper-left Y:  0\n"), std::string::npos) << info;
        EXPECT_NE(info.find(desktop), std::string::npos) << info;
        EXPECT_EQ(harness::shell_output("xprop -id " + std::to_string(id) + " WM_NAME"),
                  "WM_NAME(STRING) = \"Skyfloater\"\n");

        const Shown full = present_until(id, draw_quarter_frame, 1000, 600, RED);
        for (const auto& [x, y, colour] : {std::tuple{5, 360, BLACK},
                                           {155, 700, BLACK},
                                           {165, 5, GREEN},
                                           {635, 355, GREEN},
                                           {645, 365, RED},
                                           {1115, 715, RED},
                                           {1125, 10, BLACK}})
            EXPECT_EQ(full.at(x, y), colour) << x << ", " << y;
        EXPECT_EQ(read_gl_pixel(5, 475) & 0xFFFFFF, GREEN);
        ASSERT_NE(grab_screen_sprite(2, 0, 0, 640, 480), 0);
        close_screen();
        EXPECT_EQ(find_sprite(2), nullptr);
        EXPECT_NE(harness::shell_status("xwininfo -id " + std::to_string(id) + " >/dev/null 2>&1"),
                  0);
        EXPECT_EQ(root_size(), desktop);  // the mode was never changed
        return;
    }
    run_on_private_server("1280x720x24");
}

// Without the mode and with a driver that gives no storage for the picture to scale, full screen
// cannot open; it leaves no window and no context behind.
TEST(FullScreen, WithoutTheModeOrTheMeansToScaleItFailsAndLeavesNothing) {
    if (in_child()) {
        const std::string desktop = root_size();
        EXPECT_EQ(open_full_screen(640, 480, 32, "Skyfloater full"), 0);
        EXPECT_FALSE(screen_is_open());
        EXPECT_FALSE(gl_context_exists());
        EXPECT_EQ(harness::shell_output("xwininfo -root -tree").find("Skyfloater full"),
                  std::string::npos);
        EXPECT_EQ(root_size(), desktop);
        // A window still opens a screen; resized, it keeps its place, unscaled.
        ASSERT_NE(open_window(0, 0, 0, 640, 480, "unscaled", 0), 0);
        ASSERT_EQ(open_window_screen(window_handle(0), 0, 0, 640, 480), 1);
        const unsigned long id = host_window_system_id(window_handle(0));
        ASSERT_EQ(harness::shell_status("xdotool windowsize " + std::to_string(id) + " 800 600"),
                  0);
        int w = 0, h = 0;
        ASSERT_TRUE(harness::pump_until(
            [] { poll_window_event(); },
            [&] { return host_window_content_size(window_handle(0), &w, &h) && h == 600; }));
        flip_screen();
        EXPECT_FALSE(screen_state().scaled);
        EXPECT_EQ(screen_state().bufferY, 120);  // still below the top-left corner
        const Shown s = present_until(id, draw_quarter_frame, 600, 400, RED);
        EXPECT_EQ(s.at(10, 10), GREEN);
        EXPECT_EQ(s.at(330, 250), RED);
        close_screen();
        return;
    }
    run_on_private_server("1280x720x24", std::string("LD_PRELOAD=") + SF_REFUSE_RENDERBUFFERS);
}

}  // namespace
