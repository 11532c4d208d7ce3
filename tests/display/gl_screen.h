// A real 640 x 480 screen on a window of the X server in DISPLAY (Xvfb with Mesa's software GL
// under scripts/test), opened once per test program, plus helpers that read the back buffer in
// caller coordinates (origin top-left).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/image_codec.h"
#include "display/screen.h"
#include "display/sprite.h"
#include "display/transformed_sprite.h"
#include "platform/gl_draw.h"
#include "tests/support/x_session.h"
#include "windows/windows.h"

namespace gltest {

inline constexpr int WIDTH = 640;
inline constexpr int HEIGHT = 480;

inline std::string fixture_path(const std::string& name) {
    return std::string(SF_SOURCE_DIR) + "/tests/display/fixtures/" + name;
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Opens the window and the screen on it, unless they are open already (other suites of the
// same program may close the screen). True when a screen is open.
inline bool open_test_screen() {
    static bool started = false;
    if (!harness::have_display()) return false;
    if (!started) {
        started = true;
        init_event_queue();
        init_windows();
        init_sprites();
        init_transformed_sprites();
        init_image_decoding();
        register_bmp_decoder();
        register_png_decoder();
        register_png_encoder();
    }
    if (screen_is_open() && screen_width() == WIDTH && screen_height() == HEIGHT) return true;
    uint32_t host = window_handle(0);
    if (host == 0)
        host = static_cast<uint32_t>(open_window(0, 0, 0, WIDTH, HEIGHT, "display tests", 0));
    return host != 0 && open_window_screen(host, 0, 0, WIDTH, HEIGHT) == 1;
}

// The colour (0xBBGGRR) of caller pixel (x, y) of the back buffer.
inline uint32_t screen_pixel(int x, int y) {
    const Screen& s = screen_state();
    uint8_t p[4] = {};
    gl_read_frame(s.bufferX + x, s.bufferY + s.height - 1 - y, 1, 1, p, GlPixels{4, 1});
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16;
}

// A 24-bit BMP of width x height whose pixel (x, y) (top-left origin) has the colour
// colour(x, y), 0xBBGGRR.
template <class ColourFn>
std::vector<uint8_t> make_bmp(int width, int height, ColourFn colour) {
    const int rowBytes = (width * 3 + 3) & ~3;
    const int size = 54 + rowBytes * height;
    std::vector<uint8_t> b(static_cast<size_t>(size), 0);
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(size));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            uint8_t* p = &b[static_cast<size_t>(54 + (height - 1 - y) * rowBytes + 3 * x)];
            p[0] = static_cast<uint8_t>(c >> 16);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c);
        }
    return b;
}

// Screen tests start from a frame cleared to a colour no fixture uses.
inline constexpr uint32_t BACKGROUND = 0x1E140A;

class GlScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(open_test_screen()) << "needs an X server with GLX in DISPLAY";
        set_transparent_color(-1, 0);
        clear_screen(BACKGROUND);
    }
    void TearDown() override {
        end_transformed_pass();
        release_all_transformed_sprites();
        release_all_sprites();
    }

    // Draws the sprite through a fresh transformed sprite at its own size.
    static void draw_sprite(ObjectId sprite, int x, int y) {
        const int t = create_transformed_sprite(NEW_OBJECT, sprite);
        ASSERT_NE(t, 0);
        begin_transformed_pass();
        display_transformed_sprite(t, x, y);
        end_transformed_pass();
        free_transformed_sprite(t);
    }
};

}  // namespace gltest
