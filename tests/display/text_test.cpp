// Fonts found by family name and text drawn on a memory canvas: measurements against another
// FreeType client (ImageMagick), coverage blending in modes 0, 1 and XOR, and the cuts at the
// canvas's left edge and below the 50-row text bitmap.
#include "display/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "display/canvas.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;

class Text : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        init_fonts();
        arial14 = load_font(0, "Arial", 14);
    }
    void SetUp() override {
        ASSERT_NE(arial14, 0);
        start(200, 60);
    }
    void TearDown() override { end_drawing(); }

    // A begun memory canvas, white, with the game's font and text mode.
    static void start(int width, int height, int font = arial14) {
        end_drawing();
        ASSERT_EQ(begin_drawing(memory_canvas(width, height, CANVAS_RGB | CANVAS_BOTTOM_UP)), 1);
        fill_box(0, 0, width, height, WHITE);
        set_canvas_font(font);
        set_draw_mode(DRAW_TEXT_OVER);
    }
    static int width() { return current_canvas()->width; }
    static int height() { return current_canvas()->height; }

    static int arial14;
};
int Text::arial14 = 0;

// Width of a label in ImageMagick, which renders with FreeType on its own.
int imagemagick_width(const std::string& text, int size) {
    const std::string command =
        "convert -font /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf "
        "-density 72 -pointsize " +
        std::to_string(size) + " label:'" + text + "' -format %w info: 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    int w = -1;
    if (std::fscanf(pipe, "%d", &w) != 1) w = -1;
    pclose(pipe);
    return w;
}

TEST_F(Text, ArialIsFoundAndMeasuresLikeLiberationSansElsewhere) {
    const int ours = text_width("Survived 0.0 ABU");
    const int theirs = imagemagick_width("Survived 0.0 ABU", 14);
    ASSERT_GT(theirs, 50);
    EXPECT_NEAR(ours, theirs, 2);
    EXPECT_GE(text_height("Survived 0.0 ABU"), 15);
    EXPECT_LE(text_height("Survived 0.0 ABU"), 17);
    EXPECT_EQ(text_width(""), 0);
    EXPECT_EQ(text_height(""), 0);
    EXPECT_LT(text_width("i"), text_width("W"));
}

TEST_F(Text, UnknownFamiliesAndBadSizesLeaveTheEarlierFont) {
    const int big = load_font(1, "Arial", 28);
    ASSERT_NE(big, 0);
    EXPECT_EQ(load_font(1, "Qzxv No Such Family", 14), 0);
    EXPECT_EQ(load_font(1, "Arial", 0), 0);
    EXPECT_EQ(load_font(1, "Arial", 200), 0);  // a signed byte: -56
    EXPECT_EQ(load_font(1, nullptr, 14), 0);
    EXPECT_EQ(load_font(1, "", 14), 0);  // no family, not the default face
    EXPECT_EQ(load_font(NEW_OBJECT, "", 14), 0);
    set_canvas_font(big);
    const int wide = text_width("ABU");
    set_canvas_font(arial14);
    EXPECT_NEAR(wide, 2 * text_width("ABU"), 3);
    // The default font measures too.
    set_canvas_font(-1);
    EXPECT_GT(text_width("ABU"), 0);

    const int handle = load_font(NEW_OBJECT, "DejaVu Sans", 12);
    EXPECT_NE(handle, 0);
    free_font(handle);
    free_font(1);
}

TEST_F(Text, ModeOneBlendsGlyphsAndLeavesTheRestAlone) {
    const int end = draw_text(20, 10, "Wave", 0x000000);
    const int w = end - 20;
    EXPECT_EQ(w, text_width("Wave"));
    const int h = text_height("Wave");
    int grey = 0, black = 0;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            const uint32_t p = get_pixel(x, y);
            const bool inBox = x >= 20 && x < end && y >= 10 && y < 10 + h;
            if (!inBox) {
                ASSERT_EQ(p, WHITE) << x << "," << y;
                continue;
            }
            const uint32_t r = p & 0xFF;
            EXPECT_EQ(p, r * 0x010101u) << "grey levels only";
            if (r == 0)
                ++black;
            else if (r < 255)
                ++grey;
        }
    EXPECT_GT(grey, 10);
    EXPECT_GT(black, 5);

    // Consecutive calls continue a line.
    EXPECT_EQ(draw_text(end, 10, "s", 0x000000), end + text_width("s"));
    // Nothing to draw: x comes back.
    EXPECT_EQ(draw_text(7, 10, "", 0x000000), 7);
}

TEST_F(Text, ModeZeroPaintsTheWholeBoxAndColoursAreExact) {
    set_draw_mode(0);
    const int end = draw_text(30, 5, "Hi!", 0x000000);
    const int h = text_height("Hi!");
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) {
            const bool inBox = x >= 30 && x < end && y >= 5 && y < 5 + h;
            ASSERT_EQ(get_pixel(x, y), inBox ? 0u : WHITE) << x << "," << y;
        }
    // Red text at full coverage is red, in mode 1 over white.
    start(200, 60);
    draw_text(0, 0, "l", 0x0000FF);
    bool fullRed = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) fullRed = fullRed || get_pixel(x, y) == 0x0000FFu;
    EXPECT_TRUE(fullRed);
}

TEST_F(Text, XorTextDrawnTwiceRestoresTheCanvas) {
    set_draw_mode(DRAW_XOR | DRAW_TEXT_OVER);
    draw_text(5, 5, "XOR", 0xFFFFFF);
    bool changed = false;
    for (int x = 5; x < 40; ++x) changed = changed || get_pixel(x, 12) != WHITE;
    EXPECT_TRUE(changed);
    draw_text(5, 5, "XOR", 0xFFFFFF);
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x) ASSERT_EQ(get_pixel(x, y), WHITE) << x << "," << y;
}

TEST_F(Text, TextLeftOfTheEdgeLinesUpWithTheSameTextFurtherRight) {
    // Drawn at -10, column c shows what the text drawn at 10 shows at c + 20.
    start(120, 30);
    EXPECT_EQ(draw_text(-10, 5, "Balloon", 0x000000), -10 + text_width("Balloon"));
    std::vector<uint32_t> left;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x) left.push_back(get_pixel(x, y));
    start(120, 30);
    draw_text(10, 5, "Balloon", 0x000000);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(left[static_cast<size_t>(y * 80 + x)], get_pixel(x + 20, y)) << x << "," << y;
    // Text wholly left of the canvas draws nothing but still reports its end.
    start(120, 30);
    const int w = text_width("Hi");
    EXPECT_EQ(draw_text(-200, 5, "Hi", 0x000000), -200 + w);
    for (int x = 0; x < 120; ++x) ASSERT_EQ(get_pixel(x, 15), WHITE);
}

// Positions anywhere in int range: text off the canvas draws nothing and reports its end,
// saturated at the ends of int range; text partly on it shows the part a larger canvas would.
TEST_F(Text, PositionsAnywhereInIntRangeAreClippedToTheCanvas) {
    const int w = text_width("Hg"), h = text_height("Hg");
    ASSERT_GT(w, 5);
    ASSERT_GT(h, 5);
    struct Off {
        int x, y;
        long long end;
    };
    const Off off[] = {
        {INT_MIN, 10, static_cast<long long>(INT_MIN) + w},
        {INT_MIN, INT_MIN, static_cast<long long>(INT_MIN) + w},
        {INT_MAX, 10, INT_MAX},
        {INT_MAX - 1, INT_MAX, INT_MAX},
        {INT_MAX - w, 10, INT_MAX},
        {INT_MAX - w - 1, 10, INT_MAX - 1},
        {10, INT_MIN, 10 + w},
        {10, INT_MAX, 10 + w},
        {-w, 10, 0},
        {200, 10, 200 + w},
        {10, -h, 10 + w},
        {10, 60, 10 + w},
    };
    for (const Off& c : off) {
        start(200, 60);
        EXPECT_EQ(draw_text(c.x, c.y, "Hg", 0x000000), c.end) << c.x << "," << c.y;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                ASSERT_EQ(get_pixel(x, y), WHITE) << c.x << "," << c.y << " at " << x << "," << y;
    }

    // The reference: the whole text at (0, 0).
    start(200, 60);
    draw_text(0, 0, "Hg", 0x000000);
    std::vector<uint32_t> whole;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) whole.push_back(get_pixel(x, y));
    struct Part {
        int x, y;
    };
    // Only a corner of the box on the canvas: top-left, bottom-right, and one row or column.
    for (const Part& c : {Part{3 - w, 4 - h}, Part{197, 56}, Part{20, 1 - h}, Part{199, 20}}) {
        start(200, 60);
        EXPECT_EQ(draw_text(c.x, c.y, "Hg", 0x000000), c.x + w);
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                const int tx = x - c.x, ty = y - c.y;
                const bool inBox = tx >= 0 && tx < w && ty >= 0 && ty < h;
                const uint32_t expected = inBox ? whole[static_cast<size_t>(ty * w + tx)] : WHITE;
                ASSERT_EQ(get_pixel(x, y), expected)
                    << c.x << "," << c.y << " at " << x << "," << y;
            }
    }
}

TEST_F(Text, TextTallerThanTheBitmapIsCutAtFiftyRows) {
    const int huge = load_font(2, "Arial", 100);
    ASSERT_NE(huge, 0);
    start(300, 150, huge);
    set_draw_mode(0);
    EXPECT_GT(text_height("Mg"), 50);
    const int end = draw_text(0, 10, "Mg", 0x000000);
    EXPECT_GT(end, 0);
    EXPECT_EQ(get_pixel(1, 59), 0u);     // row 49 of the box: painted
    EXPECT_EQ(get_pixel(1, 60), WHITE);  // row 50: cut
    for (int y = 60; y < 150; ++y)
        for (int x = 0; x < 300; ++x) ASSERT_EQ(get_pixel(x, y), WHITE) << x << "," << y;
    free_font(2);
}

TEST_F(Text, WithoutACanvasNothingIsMeasuredOrDrawn) {
    end_drawing();
    EXPECT_EQ(text_width("abc"), 0);
    EXPECT_EQ(text_height("abc"), 0);
    EXPECT_EQ(draw_text(12, 0, "abc", 0), 12);
    set_canvas_font(arial14);
}

}  // namespace
