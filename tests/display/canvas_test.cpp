// The software canvas: boxes, lines and pixels in every mode on plain memory, then the screen
// and sprite targets with their read-back and write-back on a real screen.
#include "display/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display/text.h"
#include "gl_screen.h"

namespace {

using Points = std::set<std::pair<int, int>>;

// A bottom-up memory canvas of the given size, begun, cleared to black.
class MemoryCanvas : public ::testing::Test {
protected:
    void SetUp() override { start(20, 12); }
    void TearDown() override { end_drawing(); }
    void start(int width, int height) {
        end_drawing();
        init_drawing();
        ASSERT_EQ(begin_drawing(memory_canvas(width, height, CANVAS_RGB | CANVAS_BOTTOM_UP)), 1);
    }
    // Every pixel that is not black.
    static Points painted() {
        Points p;
        const Canvas& c = *current_canvas();
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (get_pixel(x, y) != 0) p.insert({x, y});
        return p;
    }
    static Points diagonal(int n) {
        Points p;
        for (int i = 0; i < n; ++i) p.insert({i, i});
        return p;
    }
    static Points rect(int x, int y, int w, int h) {
        Points p;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) p.insert({i, j});
        return p;
    }
};

TEST_F(MemoryCanvas, BoxesClipAndTakeNegativeSizes) {
    struct Case {
        int x, y, w, h;
        Points expected;
    };
    const Case cases[] = {
        {-5, -5, 20, 20, rect(0, 0, 15, 12)},
        {10, 10, -4, 3, rect(6, 10, 4, 2)},
        {3, 4, 2, -3, rect(3, 1, 2, 3)},
        {18, 10, 5, 5, rect(18, 10, 2, 2)},
        {25, 2, 3, 3, {}},
        {2, 2, 0, 5, {}},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
        {INT_MAX, 0, INT_MAX, 3, {}},
        {1, 1, INT_MAX, 2, rect(1, 1, 19, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        start(20, 12);
        fill_box(c.x, c.y, c.w, c.h, 0xFFFFFF);
        EXPECT_EQ(painted(), c.expected);
    }
}

TEST_F(MemoryCanvas, OutlinesDrawOnlyTheirEdges) {
    set_draw_mode(DRAW_OUTLINE);
    fill_box(2, 3, 5, 4, 0x00FF00);
    Points want = rect(2, 3, 5, 4);
    for (const auto& inside : rect(3, 4, 3, 2)) want.erase(inside);
    EXPECT_EQ(painted(), want);

    // Clipped: the edges that lie outside are not drawn.
    start(20, 12);
    set_draw_mode(DRAW_OUTLINE);
    fill_box(-2, -2, 6, 6, 0x00FF00);
    Points clipped = rect(0, 3, 4, 1);
    for (const auto& p : rect(3, 0, 1, 3)) clipped.insert(p);
    EXPECT_EQ(painted(), clipped);

    // One row or one column: each pixel written once, so XOR leaves it set.
    start(20, 12);
    set_draw_mode(DRAW_OUTLINE | DRAW_XOR);
    fill_box(1, 1, 4, 1, 0x0000FF);
    fill_box(8, 1, 1, 4, 0x0000FF);
    Points thin = rect(1, 1, 4, 1);
    for (const auto& p : rect(8, 1, 1, 4)) thin.insert(p);
    EXPECT_EQ(painted(), thin);
}

TEST_F(MemoryCanvas, LinesFollowBresenhamAndClip) {
    struct Case {
        int x1, y1, x2, y2;
        Points expected;
    };
    const Points shallow = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1},
                            {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}};
    const Points steepish = {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4},
                             {2, 5}, {2, 6}, {2, 7}, {3, 8}, {3, 9}};
    // clang-format off
    const Case cases[] = {
        {0, 0, 3, 0, rect(0, 0, 4, 1)},
        {3, 0, 0, 0, rect(0, 0, 4, 1)},
        {5, 5, 5, 5, rect(5, 5, 1, 1)},
        {0, 0, 9, 3, shallow},
        {9, 3, 0, 0, shallow},
        {0, 0, 3, 9, steepish},
        {0, 0, 2, 1, {{0, 0}, {1, 1}, {2, 1}}},  // a zero error steps the minor axis
        {4, -3, 4, 2, rect(4, 0, 1, 3)},
        {-5, 11, 30, 11, rect(0, 11, 20, 1)},
        {0, 12, 5, 12, {}},
        {-10, -10, -1, 5, {}},  // left of the canvas
        {25, 0, 30, 10, {}},    // right of it
        {3, -8, 9, -1, {}},     // above it
        {-2, 0, 2, 4, {{0, 2}, {1, 3}, {2, 4}}},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, diagonal(12)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        start(20, 12);
        draw_line(c.x1, c.y1, c.x2, c.y2, 0xFFFFFF);
        EXPECT_EQ(painted(), c.expected);
    }
    // A steep line through the whole canvas plots one pixel per row, all inside.
    start(20, 12);
    draw_line(-3, -40, 25, 60, 0xFFFFFF);
    const Points steep = painted();
    std::set<int> rows;
    for (const auto& [x, y] : steep) rows.insert(y);
    EXPECT_EQ(rows.size(), 12u);
    EXPECT_EQ(steep.size(), 12u);
}

TEST_F(MemoryCanvas, ModesWriteXorBlendOrNothing) {
    // Mode 0: a pixel reads back as its colour without the high byte.
    set_pixel(1, 1, 0xAA123456);
    EXPECT_EQ(get_pixel(1, 1), 0x123456u);
    // Outside the canvas nothing is written or read.
    set_pixel(-1, 0, 0xFFFFFF);
    set_pixel(20, 11, 0xFFFFFF);
    EXPECT_EQ(get_pixel(20, 0), 0u);
    EXPECT_EQ(painted(), rect(1, 1, 1, 1));

    // XOR twice restores.
    fill_box(0, 0, 20, 12, 0x405060);
    set_draw_mode(DRAW_XOR);
    fill_box(2, 2, 10, 5, 0x0F0F0F);
    EXPECT_EQ(get_pixel(3, 3), 0x405060u ^ 0x0F0F0Fu);
    fill_box(2, 2, 10, 5, 0x0F0F0F);
    draw_line(0, 0, 19, 11, 0x123456);
    draw_line(0, 0, 19, 11, 0x123456);
    EXPECT_EQ(painted(), rect(0, 0, 20, 12));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(get_pixel(x, y), 0x405060u) << x << "," << y;

    // Alpha only: a 3-byte canvas has no alpha byte, so nothing changes.
    set_draw_mode(DRAW_ALPHA_ONLY);
    fill_box(0, 0, 20, 12, 0xFFFFFFFF);
    EXPECT_EQ(get_pixel(5, 5), 0x405060u);

    // Blend with the colour's alpha: (byte * (255 - A) + colour * A) / 255.
    for (int mode : {DRAW_BLEND, DRAW_BLEND_2}) {
        set_draw_mode(0);
        fill_box(0, 0, 20, 12, 0x000000);
        set_draw_mode(mode);
        fill_box(0, 0, 4, 4, 0x80FFFFFF);
        EXPECT_EQ(get_pixel(0, 0), 0x808080u);
        fill_box(0, 0, 4, 4, 0x00FFFFFF);  // alpha 0: unchanged
        EXPECT_EQ(get_pixel(0, 0), 0x808080u);
        set_pixel(5, 5, 0x40C8C8C8);  // (0 * 191 + 200 * 64) / 255 = 50
        EXPECT_EQ(get_pixel(5, 5), 0x323232u);
    }
    // XOR wins over blending.
    set_draw_mode(DRAW_BLEND | DRAW_XOR);
    fill_box(0, 0, 1, 1, 0x80010101);
    EXPECT_EQ(get_pixel(0, 0), 0x818181u);
}

TEST_F(MemoryCanvas, NoCanvasMeansNothingHappens) {
    end_drawing();
    fill_box(0, 0, 5, 5, 0xFFFFFF);
    draw_line(0, 0, 5, 5, 0xFFFFFF);
    set_pixel(0, 0, 0xFFFFFF);
    set_draw_mode(2);
    EXPECT_EQ(get_pixel(0, 0), 0u);
    EXPECT_EQ(canvas_pixels(), nullptr);
    EXPECT_EQ(canvas_pitch(), 0);
    EXPECT_EQ(canvas_format(), 0);
    EXPECT_EQ(begin_drawing(nullptr), 0);
    end_drawing();
}

class ScreenCanvas : public gltest::GlScreen {};

TEST_F(ScreenCanvas, ReadsTheBackBufferAndWritesItBackUpright) {
    Canvas* canvas = screen_canvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(begin_drawing(canvas), 1);
    // Red, green, blue and a fourth byte, bottom row first: the rows its texture takes.
    EXPECT_EQ(canvas_format(), 0x8020);
    EXPECT_EQ(canvas_pitch(), 640 * 4);
    EXPECT_EQ(get_pixel(320, 240), gltest::BACKGROUND);
    set_pixel(0, 0, 0x0000FF);
    // Pixel (0, 0) is stored in the last row of the bottom-up buffer.
    const uint8_t* last = canvas_pixels() + 479 * canvas_pitch();
    EXPECT_EQ(last[0], 0xFF);
    EXPECT_EQ(last[1], 0);
    fill_box(-5, -5, 20, 20, 0x00FF00);
    set_pixel(0, 0, 0x0000FF);
    draw_line(0, 100, 9, 103, 0xFFFFFF);
    end_drawing();
    EXPECT_EQ(current_canvas(), nullptr);

    EXPECT_EQ(gltest::screen_pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(gltest::screen_pixel(14, 14), 0x00FF00u);
    EXPECT_EQ(gltest::screen_pixel(15, 14), gltest::BACKGROUND);
    EXPECT_EQ(gltest::screen_pixel(14, 15), gltest::BACKGROUND);
    EXPECT_EQ(gltest::screen_pixel(2, 101), 0xFFFFFFu);
    EXPECT_EQ(gltest::screen_pixel(2, 100), gltest::BACKGROUND);
    EXPECT_EQ(gltest::screen_pixel(639, 479), gltest::BACKGROUND);

    // Transformed sprites drawn since then are seen by the next canvas.
    ASSERT_NE(load_sprite(1, gltest::fixture_path("picture.png").c_str(), 4), 0);
    draw_sprite(1, 600, 470);
    ASSERT_EQ(begin_drawing(screen_canvas()), 1);
    EXPECT_EQ(get_pixel(600, 470), 0x0000F8u);
    end_drawing();
    EXPECT_EQ(gltest::screen_pixel(600, 470), 0x0000F8u);
}

TEST_F(ScreenCanvas, TextReachesTheFrameInsideItsBoxOnly) {
    init_fonts();
    const int font = load_font(0, "Arial", 14);
    ASSERT_NE(font, 0);
    ASSERT_EQ(begin_drawing(screen_canvas()), 1);
    set_canvas_font(font);
    set_draw_mode(DRAW_TEXT_OVER);
    const int end = draw_text(100, 50, "Survived 0.0 ABU", 0xFFFFFF);
    const int h = text_height("Survived 0.0 ABU");
    end_drawing();
    ASSERT_GT(end, 150);
    int lit = 0;
    for (int y = 40; y < 80; ++y)
        for (int x = 90; x < end + 10; ++x) {
            const uint32_t p = gltest::screen_pixel(x, y);
            const bool inBox = x >= 100 && x < end && y >= 50 && y < 50 + h;
            if (!inBox)
                ASSERT_EQ(p, gltest::BACKGROUND) << x << "," << y;
            else if (p == 0xFFFFFFu)
                ++lit;
        }
    EXPECT_GT(lit, 20);
}

// Each way of drawing on the screen canvas, over a frame of many colours (so that whatever
// the canvas copies in matters), gives the frame of the plain round trip, which copies in and
// writes back the whole screen. Then the same on a frame that holds only its clear colour,
// which the canvas fills in without reading.
TEST_F(ScreenCanvas, EveryWayOfDrawingGivesTheFrameOfTheFullRoundTrip) {
    init_fonts();
    const int font = load_font(0, "Arial", 14);
    ASSERT_NE(font, 0);
    const auto pattern = gltest::make_bmp(64, 48, [](int x, int y) {
        return static_cast<uint32_t>(x * 4 | (y * 5) << 8 | ((x + y) * 2) << 16);
    });
    ASSERT_NE(load_sprite_from_memory(1, pattern.data(), SPRITE_TRANSFORMABLE, pattern.size()), 0);
    const int background = create_transformed_sprite(NEW_OBJECT, 1);
    ASSERT_NE(background, 0);
    zoom_transformed_sprite(background, 640, 480);

    struct Case {
        const char* name;
        void (*draw)();
    };
    const Case cases[] = {
        {"boxes",
         [] {
             fill_box(-5, 400, 100, 200, 0x00FF00);
             fill_box(300, 10, 7, 3, 0xFF);
         }},
        {"outline",
         [] {
             set_draw_mode(DRAW_OUTLINE);
             fill_box(50, 50, 200, 120, 0xFFFFFF);
         }},
        {"xor",
         [] {
             set_draw_mode(DRAW_XOR);
             fill_box(20, 30, 300, 40, 0x808080);
         }},
        {"blend",
         [] {
             set_draw_mode(DRAW_BLEND);
             fill_box(100, 200, 250, 90, 0x80FF0000);
         }},
        {"blended box over held runs and the gaps between them",
         [] {
             // Runs of different rows and widths, then one box reaching over parts of each,
             // the gaps between them and beyond: only what it had not held is copied in.
             fill_box(50, 100, 40, 60, 0x00FF00);
             fill_box(150, 130, 20, 80, 0xFF);
             set_draw_mode(DRAW_XOR);
             fill_box(200, 90, 30, 30, 0x404040);
             set_draw_mode(DRAW_BLEND);
             fill_box(60, 110, 200, 70, 0x80FFFF00);
             draw_line(0, 120, 639, 150, 0xFFFFFF);
         }},
        {"lines",
         [] {
             draw_line(-20, 5, 700, 470, 0xFFFF);
             draw_line(600, 0, 600, 479, 0);
             draw_line(0, 300, 639, 300, 0xFF00FF);
         }},
        {"pixels",
         [] {
             for (int i = 0; i < 50; ++i)
                 set_pixel(i * 12, 479 - i * 9, get_pixel(i, i) ^ 0xFFFFFF);
         }},
        {"text over the frame",
         [] {
             set_draw_mode(DRAW_TEXT_OVER);
             draw_text(400, 17, "Survived 12.5 ABU", 0xFFFFFF);
             draw_text(-30, 470, "cut at both edges", 0);
         }},
        {"text on its box", [] { draw_text(200, 240, "Record: 9.9 ABU", 0x00FFFF); }},
        {"the whole buffer",
         [] {
             uint8_t* p = canvas_pixels();
             for (int i = 0; i < 640 * 3 * 20; i += 7) p[i] = static_cast<uint8_t>(i);
         }},
        {"stretches of one colour, the sky's among them, beside shorter ones",
         [] {
             // 7, 8 and 9 pixels of one colour in each row, then the sky's own colour between
             // two others, and text over part of them.
             fill_box(10, 60, 7, 30, 0xFF);
             fill_box(17, 60, 8, 30, 0xFF00);
             fill_box(25, 60, 9, 20, 0xFF0000);
             fill_box(34, 50, 40, 50, 0x405060);
             fill_box(74, 60, 12, 30, 0xFF);
             draw_text(20, 70, "Record", 0xFFFFFF);
         }},
        {"more colours in one frame than the screen is wide",
         [] {
             for (int i = 0; i < 700; ++i)
                 fill_box(i % 80 * 8, i / 80 * 3, 8, 2, static_cast<uint32_t>(0x100000 + i * 5));
         }},
        {"boxes over boxes",
         [] {
             // Plain boxes over each other, then boxes that need what lies under them.
             fill_box(40, 40, 300, 200, 0xFF);
             fill_box(100, 80, 50, 50, 0xFF00);
             fill_box(20, 100, 400, 10, 0xFFFF);
             fill_box(120, 90, 10, 10, 0xFF);
             set_draw_mode(DRAW_XOR);
             fill_box(200, 150, 200, 40, 0x808080);
             set_draw_mode(DRAW_BLEND);
             fill_box(30, 200, 100, 60, 0x80FF00FF);
             set_draw_mode(DRAW_OUTLINE);
             fill_box(90, 70, 30, 30, 0xFFFFFF);
         }},
        {"boxes partly off the canvas",
         [] {
             fill_box(600, -10, 100, 30, 0xFF00FF);
             fill_box(-50, 470, 60, 60, 0x00FFFF);
             fill_box(630, 200, -700, 5, 0xFFFF00);
             fill_box(-10, -10, 700, 500, 0x123456);
             fill_box(700, 10, 20, 20, 0xFF);
         }},
        {"text on boxes",
         [] {
             fill_box(190, 230, 200, 40, 0xFF);
             draw_text(200, 240, "Record: 9.9 ABU", 0x00FFFF);
             fill_box(390, 5, 200, 40, 0xFF00);
             set_draw_mode(DRAW_TEXT_OVER);
             draw_text(400, 17, "Survived 12.5 ABU", 0xFFFFFF);
         }},
        {"lines over boxes",
         [] {
             fill_box(100, 100, 300, 200, 0xFF0000);
             draw_line(50, 90, 450, 310, 0xFFFFFF);
             draw_line(200, 50, 200, 400, 0);
             draw_line(80, 150, 420, 150, 0xFF);
             set_pixel(300, 280, 0xFF00);
         }},
        {"boxes of the sky's colour",
         [] {
             fill_box(10, 10, 200, 100, 0x405060);
             fill_box(50, 50, 5, 5, 0xFF);
             fill_box(300, 300, 4, 30, 0x405060);
             fill_box(250, 250, 100, 100, 0xFF00);
             fill_box(280, 280, 20, 20, 0x405060);
         }},
        {"pixels read from boxes",
         [] {
             fill_box(10, 10, 100, 50, 0x10A0F0);
             fill_box(60, 30, 100, 50, 0xF0A010);
             for (int i = 0; i < 40; ++i) set_pixel(300 + i, 400, get_pixel(10 + 4 * i, 35));
         }},
        {"boxes cut into hundreds of pieces",
         [] {
             fill_box(0, 0, 640, 200, 0xFF00);
             fill_box(0, 200, 640, 200, 0xFF0000);
             for (int i = 0; i < 600; ++i) set_pixel(i * 37 % 640, i * 23 % 400, 0xFFFFFF);
             fill_box(100, 100, 300, 50, 0xFF);
         }},
        {"the whole buffer over boxes",
         [] {
             fill_box(0, 0, 640, 10, 0xFF);
             fill_box(100, 300, 100, 100, 0xFF00);
             uint8_t* p = canvas_pixels();
             for (int i = 0; i < 640 * 4 * 20; i += 7) p[i] = static_cast<uint8_t>(i);
         }},
        {"nothing", [] {}},
    };
    for (const bool plainSky : {false, true}) {
        for (const Case& c : cases) {
            std::vector<uint8_t> frames[2];
            for (const bool full : {true, false}) {
                clear_screen(0x405060);
                if (!plainSky) {
                    begin_transformed_pass();
                    display_transformed_sprite(background, 0, 0);
                    end_transformed_pass();
                }
                use_full_screen_round_trip(full);
                ASSERT_EQ(begin_drawing(screen_canvas()), 1);
                set_canvas_font(font);
                c.draw();
                end_drawing();
                use_full_screen_round_trip(false);
                std::vector<uint8_t>& rgb = frames[full ? 0 : 1];
                rgb.resize(640 * 480 * 3);
                ASSERT_TRUE(gl_read_frame(0, 0, 640, 480, rgb.data(), GlPixels{3, 1}));
            }
            EXPECT_TRUE(frames[0] == frames[1]) << c.name << (plainSky ? " on plain sky" : "");
        }
    }
}

// On a screen that holds only its clear colour, the canvas holds (fills and writes back) only
// the runs its drawing reaches: none of the sky between or around them.
TEST_F(ScreenCanvas, HoldsOnlyTheRunsItsDrawingReaches) {
    clear_screen(0x405060);
    Canvas* canvas = screen_canvas();
    ASSERT_EQ(begin_drawing(canvas), 1);
    fill_box(10, 100, 30, 20, 0xFF);
    fill_box(100, 110, 50, 20, 0xFF00);
    fill_box(35, 112, 70, 2, 0xFF0000);  // joins the two in its rows
    set_pixel(600, 5, 0);
    const CanvasRows& held = *canvas->held;
    using Runs = std::vector<CanvasSpan>;
    EXPECT_EQ(held[0], Runs{});
    EXPECT_EQ(held[5], (Runs{{600, 601}}));
    EXPECT_EQ(held[105], (Runs{{10, 40}}));
    EXPECT_EQ(held[112], (Runs{{10, 150}}));
    EXPECT_EQ(held[115], (Runs{{10, 40}, {100, 150}}));
    EXPECT_EQ(held[125], (Runs{{100, 150}}));
    EXPECT_EQ(held[130], Runs{});
    end_drawing();
    EXPECT_EQ(gltest::screen_pixel(20, 110), 0xFFu);
    EXPECT_EQ(gltest::screen_pixel(70, 115), 0x405060u);
    EXPECT_EQ(gltest::screen_pixel(70, 112), 0xFF0000u);
    EXPECT_EQ(gltest::screen_pixel(599, 5), 0x405060u);
    EXPECT_EQ(gltest::screen_pixel(600, 5), 0u);
}

// A plain box is only recorded; whatever reads or draws over it finds its colour there, and
// what is left of it stays a box.
TEST_F(ScreenCanvas, BoxesAreRecordedAndWrittenWhereReached) {
    init_fonts();
    const int font = load_font(0, "Arial", 14);
    ASSERT_NE(font, 0);
    clear_screen(0x405060);
    Canvas* canvas = screen_canvas();
    ASSERT_EQ(begin_drawing(canvas), 1);
    set_canvas_font(font);
    fill_box(-20, 10, 120, 40, 0x3060FF);
    ASSERT_EQ(canvas->boxes->size(), 1u);
    const CanvasBox box = (*canvas->boxes)[0];
    EXPECT_EQ(box.rect.x0, 0);
    EXPECT_EQ(box.rect.x1, 100);
    EXPECT_EQ(box.rect.y0, 10);
    EXPECT_EQ(box.rect.y1, 50);
    // Read back inside it, on its edges and just outside.
    EXPECT_EQ(get_pixel(50, 30), 0x3060FFu);
    EXPECT_EQ(get_pixel(0, 10), 0x3060FFu);
    EXPECT_EQ(get_pixel(99, 49), 0x3060FFu);
    EXPECT_EQ(get_pixel(100, 49), 0x405060u);
    EXPECT_EQ(get_pixel(50, 50), 0x405060u);
    // The pixels read are written; the rest of the box is left as boxes around them.
    int area = 0;
    for (const CanvasBox& b : *canvas->boxes) {
        EXPECT_EQ(b.colour & 0xFFFFFFu, 0x3060FFu);
        area += (b.rect.x1 - b.rect.x0) * (b.rect.y1 - b.rect.y0);
    }
    EXPECT_EQ(area, 100 * 40 - 3);
    // A blended box reads the box's colour under it.
    set_draw_mode(DRAW_BLEND);
    fill_box(20, 20, 10, 10, 0x80000000);
    EXPECT_EQ(get_pixel(25, 25), 0x172F7Fu);
    set_draw_mode(0);
    draw_text(10, 12, "Record", 0xFFFFFF);
    // A box over boxes replaces them where it lies.
    fill_box(0, 0, 640, 480, 0xFF);
    EXPECT_EQ(canvas->boxes->size(), 1u);
    EXPECT_EQ(get_pixel(25, 25), 0xFFu);
    const uint8_t* p = canvas_pixels();
    EXPECT_TRUE(canvas->boxes->empty());
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(p[1], 0);
    end_drawing();
    EXPECT_EQ(gltest::screen_pixel(25, 25), 0xFFu);
    EXPECT_EQ(gltest::screen_pixel(639, 479), 0xFFu);
}

// The canvas's pixels are kept from frame to frame, but what one frame drew never shows in
// the next: text over the sky where the frame before had a box shows the sky around it.
TEST_F(ScreenCanvas, KeepsItsPixelsButNoFrameSeesTheOneBefore) {
    init_fonts();
    const int font = load_font(0, "Arial", 14);
    ASSERT_NE(font, 0);
    clear_screen(0x405060);
    ASSERT_EQ(begin_drawing(screen_canvas()), 1);
    uint8_t* first = current_canvas()->pixels;
    fill_box(100, 100, 200, 40, 0xFF);
    end_drawing();
    flip_screen();

    clear_screen(0x405060);
    ASSERT_EQ(begin_drawing(screen_canvas()), 1);
    EXPECT_EQ(current_canvas()->pixels, first);
    set_canvas_font(font);
    set_draw_mode(DRAW_TEXT_OVER);
    draw_text(110, 110, "Wahoo!", 0xFFFFFF);
    end_drawing();
    int sky = 0, red = 0;
    for (int y = 100; y < 140; ++y) {
        for (int x = 100; x < 300; ++x) {
            const uint32_t p = gltest::screen_pixel(x, y);
            sky += p == 0x405060u;
            red += p == 0xFFu;
        }
    }
    EXPECT_GT(sky, 7000);
    EXPECT_EQ(red, 0);
}

// A screen closed while its canvas draws: the canvas keeps what it was lent until it is written
// back, which then draws nothing; the next screen's canvases work as ever.
TEST_F(ScreenCanvas, ClosingTheScreenWhileItsCanvasDrawsLeavesTheCanvasWhole) {
    ASSERT_EQ(begin_drawing(screen_canvas()), 1);
    fill_box(10, 10, 100, 100, 0xFF);
    close_screen();
    fill_box(50, 50, 100, 100, 0xFF00);
    EXPECT_EQ(get_pixel(60, 60), 0xFF00u);
    end_drawing();
    EXPECT_EQ(current_canvas(), nullptr);
    ASSERT_TRUE(gltest::open_test_screen());
    clear_screen(0x405060);
    ASSERT_EQ(begin_drawing(screen_canvas()), 1);
    fill_box(10, 10, 20, 20, 0xFF);
    end_drawing();
    EXPECT_EQ(gltest::screen_pixel(15, 15), 0xFFu);
    EXPECT_EQ(gltest::screen_pixel(35, 15), 0x405060u);
}

// Several passes in one frame write back through textures they take turns with, each holding
// only the area its pass drew on, grown when a later pass needs more: over a sprite pass, a
// small pass, a large one and a small one again give the frame of the plain round trip.
TEST_F(ScreenCanvas, PassesOfOneFrameGiveTheFrameOfTheFullRoundTrip) {
    const auto pattern = gltest::make_bmp(32, 32, [](int x, int y) {
        return static_cast<uint32_t>(x * 8 | (y * 8) << 8 | 0x400000);
    });
    ASSERT_NE(load_sprite_from_memory(1, pattern.data(), SPRITE_TRANSFORMABLE, pattern.size()), 0);
    const int picture = create_transformed_sprite(NEW_OBJECT, 1);
    ASSERT_NE(picture, 0);
    zoom_transformed_sprite(picture, 300, 300);
    const auto pass = [](void (*draw)()) {
        ASSERT_EQ(begin_drawing(screen_canvas()), 1);
        draw();
        end_drawing();
    };
    std::vector<uint8_t> frames[2];
    for (const bool full : {true, false}) {
        use_full_screen_round_trip(full);
        for (int frame = 0; frame < 2; ++frame) {
            clear_screen(0x405060);
            pass([] { fill_box(0, 0, 640, 40, 0x00FF00); });
            begin_transformed_pass();
            display_transformed_sprite(picture, 100, 60);
            end_transformed_pass();
            pass([] {
                set_draw_mode(DRAW_BLEND);
                fill_box(220, 200, 200, 30, 0x80FF0000);
            });
            pass([] {
                set_draw_mode(DRAW_XOR);
                fill_box(-10, 150, 660, 330, 0x808080);
            });
            pass([] { fill_box(630, 470, 20, 20, 0xFF); });
            if (frame == 0) flip_screen();
        }
        use_full_screen_round_trip(false);
        std::vector<uint8_t>& rgb = frames[full ? 0 : 1];
        rgb.resize(640 * 480 * 3);
        ASSERT_TRUE(gl_read_frame(0, 0, 640, 480, rgb.data(), GlPixels{3, 1}));
    }
    EXPECT_TRUE(frames[0] == frames[1]);
    EXPECT_EQ(gltest::screen_pixel(639, 479), 0x0000FFu);
    EXPECT_NE(gltest::screen_pixel(300, 215), gltest::screen_pixel(300, 100));
}

TEST_F(ScreenCanvas, DrawingOnASpriteRemovesItsTransparencyUntilReKeyed) {
    // picture.png has black pixels at (4, 0) and (0, 2), keyed away at load.
    ASSERT_NE(load_sprite(1, gltest::fixture_path("picture.png").c_str(), 4), 0);
    Canvas* canvas = sprite_canvas(1);
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(begin_drawing(canvas), 1);
    EXPECT_EQ(canvas_pitch(), 16);          // 15 bytes padded to 4
    EXPECT_EQ(get_pixel(0, 0), 0x0000F8u);  // top row first
    EXPECT_EQ(get_pixel(4, 2), 0x000080u);
    set_pixel(1, 1, 0xFF00FF);
    end_drawing();

    draw_sprite(1, 10, 10);
    EXPECT_EQ(gltest::screen_pixel(14, 10), 0u) << "black is opaque now";
    EXPECT_EQ(gltest::screen_pixel(11, 11), 0xFF00FFu);
    set_transparent_color(1, 0xFF00FF);
    clear_screen(gltest::BACKGROUND);
    draw_sprite(1, 10, 10);
    EXPECT_EQ(gltest::screen_pixel(14, 10), 0u);
    EXPECT_EQ(gltest::screen_pixel(11, 11), gltest::BACKGROUND);

    // A sprite released while its canvas is open takes nothing back.
    ASSERT_NE(sprite_canvas(1), nullptr);
    ASSERT_EQ(begin_drawing(current_canvas()), 1);
    free_sprite(1);
    end_drawing();
    EXPECT_EQ(sprite_canvas(1), nullptr);
    EXPECT_EQ(begin_drawing(nullptr), 0);
}

}  // namespace
