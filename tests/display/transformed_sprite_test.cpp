// Transformed sprites on a real screen: placement, stretching, turning about the centre,
// opacity, and the life of the records.
#include "display/transformed_sprite.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gl_screen.h"

namespace {

using gltest::BACKGROUND;
using gltest::screen_pixel;

constexpr uint32_t RED = 0x0000FF;
constexpr uint32_t BLUE = 0xFF0000;

class Transformed : public gltest::GlScreen {
protected:
    // Sprite 1: 2 x 1 pixels, red on the left, blue on the right.
    void SetUp() override {
        gltest::GlScreen::SetUp();
        const auto bmp = gltest::make_bmp(2, 1, [](int x, int) { return x == 0 ? RED : BLUE; });
        ASSERT_NE(load_sprite_from_memory(1, bmp.data(), SPRITE_TRANSFORMABLE, bmp.size()), 0);
        ASSERT_NE(create_transformed_sprite(1, 1), 0);
        begin_transformed_pass();
    }
    void draw(int x, int y) {
        display_transformed_sprite(1, x, y);
        end_transformed_pass();
    }
};

TEST_F(Transformed, ZoomedQuadCoversItsPixelsExactly) {
    // 128 x 64 at (10, 20): columns 10..137, rows 20..83 (context rows 396..459).
    zoom_transformed_sprite(1, 128, 64);
    draw(10, 20);
    EXPECT_EQ(screen_pixel(10, 20), RED);
    EXPECT_EQ(screen_pixel(73, 83), RED);
    EXPECT_EQ(screen_pixel(74, 20), BLUE);
    EXPECT_EQ(screen_pixel(137, 83), BLUE);
    EXPECT_EQ(screen_pixel(9, 20), BACKGROUND);
    EXPECT_EQ(screen_pixel(138, 50), BACKGROUND);
    EXPECT_EQ(screen_pixel(50, 19), BACKGROUND);
    EXPECT_EQ(screen_pixel(50, 84), BACKGROUND);
}

TEST_F(Transformed, CornersTurnClockwiseAboutTheCentre) {
    TransformedSprite s{};
    s.drawWidth = 100;
    s.drawHeight = 50;
    s.angle = static_cast<float>(-90.0 * std::acos(-1.0) / 180.0);
    compute_corners(s);
    // Lower-left goes to the upper left of the turned quad, as clockwise turning does in y-up.
    const float want[8] = {25, 75, 25, -25, 75, -25, 75, 75};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(s.corners[i], want[i], 1e-4) << i;
    EXPECT_EQ(s.cornersValid, 1);
}

TEST_F(Transformed, RotateNinetyStandsTheQuadUpWithTheLeftOnTop) {
    // 100 x 50 at (100, 100), centre (150, 125): turned, 50 wide and 100 tall about it.
    zoom_transformed_sprite(1, 100, 50);
    rotate_transformed_sprite(1, 90.0f, 0);
    rotate_transformed_sprite(1, 90.0f, 0);  // sets again, does not add
    draw(100, 100);
    EXPECT_EQ(screen_pixel(150, 78), RED);
    EXPECT_EQ(screen_pixel(128, 120), RED);
    EXPECT_EQ(screen_pixel(150, 172), BLUE);
    EXPECT_EQ(screen_pixel(171, 130), BLUE);
    EXPECT_EQ(screen_pixel(122, 125), BACKGROUND);
    EXPECT_EQ(screen_pixel(178, 125), BACKGROUND);
    EXPECT_EQ(screen_pixel(150, 72), BACKGROUND);
    EXPECT_EQ(screen_pixel(150, 178), BACKGROUND);
}

TEST_F(Transformed, RelativeRotationAdds) {
    zoom_transformed_sprite(1, 100, 50);
    rotate_transformed_sprite(1, 90.0f, 0);
    rotate_transformed_sprite(1, 90.0f, 1);  // 180 in all: blue on the left
    draw(100, 100);
    EXPECT_EQ(screen_pixel(105, 125), BLUE);
    EXPECT_EQ(screen_pixel(195, 125), RED);
    EXPECT_EQ(screen_pixel(140, 102), BLUE);
    EXPECT_EQ(screen_pixel(140, 98), BACKGROUND);
}

TEST_F(Transformed, OpacityBlendsOverTheFrame) {
    zoom_transformed_sprite(1, 20, 10);
    display_transformed_sprite_alpha(1, 0, 0, 128);
    display_transformed_sprite_alpha(1, 0, 20, 0);
    end_transformed_pass();
    const uint32_t half = screen_pixel(2, 2);
    EXPECT_NEAR(static_cast<int>(half & 0xFF), (255 + 0x0A) / 2, 2);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 0x1E / 2, 2);
    EXPECT_EQ(screen_pixel(2, 22), BACKGROUND);
}

TEST_F(Transformed, EverySpriteIsSampledNearestFromItsFirstDrawWhateverWasDrawnBefore) {
    // A copy drawn stretched for the first time, after another texture, and again: each texel
    // covers its half of the quad with its own colour, never a mix of red and blue.
    ASSERT_NE(copy_sprite(1, 2, SPRITE_TRANSFORMABLE), 0);
    ASSERT_NE(create_transformed_sprite(2, 2), 0);
    zoom_transformed_sprite(1, 100, 50);
    zoom_transformed_sprite(2, 100, 50);
    for (const ObjectId first : {2, 1, 2}) {
        clear_screen(BACKGROUND);
        begin_transformed_pass();
        display_transformed_sprite(first == 2 ? 1 : 2, 200, 0);
        display_transformed_sprite(first, 0, 0);
        end_transformed_pass();
        for (int x = 1; x < 100; x += 7) {
            EXPECT_EQ(screen_pixel(x, 25), x < 50 ? RED : BLUE) << "x " << x;
            EXPECT_EQ(screen_pixel(200 + x, 25), x < 50 ? RED : BLUE) << "x " << x;
        }
    }
}

TEST_F(Transformed, RecordsLiveByTheirOwnRules) {
    EXPECT_EQ(transformed_sprite_exists(1), 1);
    EXPECT_EQ(transformed_sprite_exists(0x7FFF0000), 0);  // a handle never issued
    EXPECT_EQ(transformed_sprite_exists(2), 0);

    // A failed create under a live number leaves the number empty.
    EXPECT_EQ(create_transformed_sprite(1, 9), 0);
    EXPECT_EQ(transformed_sprite_exists(1), 0);
    ASSERT_NE(grab_screen_sprite(2, 0, 0, 4, 4), 0);  // mode 0: not transformable
    EXPECT_EQ(create_transformed_sprite(3, 2), 0);
    EXPECT_EQ(create_transformed_sprite(NEW_OBJECT, 2), 0);

    // Operations on nothing do nothing.
    zoom_transformed_sprite(1, 50, 50);
    rotate_transformed_sprite(1, 10.0f, 1);
    display_transformed_sprite(1, 0, 0);
    draw(0, 0);
    EXPECT_EQ(screen_pixel(0, 0), BACKGROUND);

    // A fresh transformed sprite draws at the sprite's own size, unrotated; it outlives the
    // sprite it came from.
    const int handle = create_transformed_sprite(NEW_OBJECT, 1);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(transformed_sprite_exists(handle), 1);
    begin_transformed_pass();
    display_transformed_sprite(handle, 300, 300);
    end_transformed_pass();
    EXPECT_EQ(screen_pixel(300, 300), RED);
    EXPECT_EQ(screen_pixel(301, 300), BLUE);
    EXPECT_EQ(screen_pixel(302, 300), BACKGROUND);
    EXPECT_EQ(screen_pixel(300, 301), BACKGROUND);
    free_sprite(1);
    EXPECT_EQ(transformed_sprite_exists(handle), 1);
    free_transformed_sprite(handle);
    EXPECT_EQ(transformed_sprite_exists(handle), 0);
}

}  // namespace
