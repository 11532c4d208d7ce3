// Recolouring the real balloon template on a real screen (Xvfb, Mesa).
#include "world/balloon_colour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/canvas.h"
#include "tests/display/gl_screen.h"
#include "world/game_state.h"

namespace {

constexpr uint32_t LIT = 0x0000FF, SHADED = 0x2525E1, MAGENTA = 0xFF00FF;

// The pixels of a sprite as colour values, row by row from the top.
std::vector<uint32_t> sprite_pixels(int sprite) {
    std::vector<uint32_t> out;
    if (!begin_drawing(sprite_canvas(sprite))) return out;
    for (int y = 0; y < sprite_height(sprite); ++y)
        for (int x = 0; x < sprite_width(sprite); ++x) out.push_back(get_pixel(x, y));
    end_drawing();
    return out;
}

class BalloonColour : public gltest::GlScreen {
protected:
    std::vector<uint32_t> templ;

    void SetUp() override {
        GlScreen::SetUp();
        clear_game_state();
        game.scaleX = game.scaleY = 1;
        game.balloonColour = -1;
        const std::string path = std::string(SF_SOURCE_DIR) + "/game/see/reddy2.png";
        ASSERT_NE(load_sprite(1, path.c_str(), SPRITE_TRANSFORMABLE), 0);
        templ = sprite_pixels(1);
        ASSERT_EQ(templ.size(), 64u * 64u);
    }

    // Every template marker pixel turned into lit / shaded, the rest kept.
    void expect_painted(const std::vector<uint32_t>& got, uint32_t lit, uint32_t shaded) {
        ASSERT_EQ(got.size(), templ.size());
        int litCount = 0, shadedCount = 0, wrong = 0;
        for (size_t i = 0; i < templ.size(); ++i) {
            uint32_t want = templ[i];
            if (templ[i] == LIT) want = lit, ++litCount;
            if (templ[i] == SHADED) want = shaded, ++shadedCount;
            wrong += got[i] != want;
        }
        EXPECT_GT(litCount, 0);
        EXPECT_GT(shadedCount, 0);
        EXPECT_EQ(wrong, 0);
    }

    // The colour the balloon shows at a template pixel, drawn through transformed sprite 0 on
    // a frame cleared to the background.
    static uint32_t shown_at(int x, int y) {
        clear_screen(gltest::BACKGROUND);
        begin_transformed_pass();
        rotate_transformed_sprite(0, 0, 0);
        display_transformed_sprite(0, 100, 100);
        end_transformed_pass();
        return gltest::screen_pixel(100 + x, 100 + y);
    }

    // Draws the balloon as play shows it, leaning and at its size on the screen, on a frame
    // cleared to the background, and counts the pixels around it whose colour is neither the
    // background nor one of the balloon's own opaque colours: texels blended with their
    // neighbours, the transparent magenta ones among them. magentaBlends counts those of them
    // in which the key colour shows (red and blue both well above green).
    struct Fringe {
        int foreign = 0;
        int magentaBlends = 0;
    };
    static Fringe fringe_of_leaning_balloon(float degrees, int size) {
        // The texture as it is (a canvas on the sprite would write it back without alpha).
        const Sprite* balloon = find_sprite(0);
        std::vector<uint8_t> texels(static_cast<size_t>(balloon->width) * balloon->height * 4);
        EXPECT_TRUE(gl_read_texture(balloon->texture, balloon->width, balloon->height,
                                    texels.data(), GlPixels{4, 1}));
        std::vector<uint32_t> own;
        for (size_t i = 0; i < texels.size(); i += 4)
            if (texels[i + 3] == 255)
                own.push_back(texels[i] | texels[i + 1] << 8 | texels[i + 2] << 16);
        std::sort(own.begin(), own.end());
        EXPECT_FALSE(std::binary_search(own.begin(), own.end(), MAGENTA));
        clear_screen(gltest::BACKGROUND);
        begin_transformed_pass();
        zoom_transformed_sprite(0, size, size);
        rotate_transformed_sprite(0, degrees, 0);
        display_transformed_sprite(0, 200, 150);
        end_transformed_pass();
        // The square around the balloon, read in one go (rows bottom first, which does not
        // matter for counting).
        constexpr int AROUND = 140;
        const Screen& screen = screen_state();
        std::vector<uint8_t> rgb(AROUND * AROUND * 3);
        EXPECT_TRUE(gl_read_frame(screen.bufferX + 170, screen.bufferY + screen.height - 270,
                                  AROUND, AROUND, rgb.data(), GlPixels{3, 1}));
        Fringe f;
        for (size_t i = 0; i < rgb.size(); i += 3) {
            const uint32_t c = rgb[i] | rgb[i + 1] << 8 | rgb[i + 2] << 16;
            if (c == gltest::BACKGROUND || std::binary_search(own.begin(), own.end(), c)) continue;
            ++f.foreign;
            const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
            f.magentaBlends += r > g + 40 && b > g + 40;
        }
        return f;
    }

    int first_index_of(uint32_t colour) const {
        for (size_t i = 0; i < templ.size(); ++i)
            if (templ[i] == colour) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(BalloonColour, ShadeIsSevenEighthsOfEachComponent) {
    EXPECT_EQ(balloon_shade(0x0080FF), 0x0070DF);  // (255, 128, 0) -> (223, 112, 0)
    EXPECT_EQ(balloon_shade(0x00FF00), 0x00DF00);
    EXPECT_EQ(balloon_shade(0), 0);
    EXPECT_EQ(balloon_shade(0xFFFFFF), 0xDFDFDF);
}

TEST_F(BalloonColour, GreenPaintsLitAndShadedPartsAndRecolouringIsRepeatable) {
    recolour_balloon(0x00FF00);
    EXPECT_EQ(game.balloonColour, 0x00FF00);
    const auto green = sprite_pixels(0);
    expect_painted(green, 0x00FF00, 0x00DF00);

    // Twice the same colour, or another colour first: the same image, since every call starts
    // from the template.
    recolour_balloon(0x00FF00);
    EXPECT_EQ(sprite_pixels(0), green);
    recolour_balloon(0xFF0000);
    recolour_balloon(0x00FF00);
    EXPECT_EQ(sprite_pixels(0), green);

    recolour_balloon(0);
    expect_painted(sprite_pixels(0), 0, 0);
}

TEST_F(BalloonColour, NegativeColourShowsTheTemplateAndKeepsTheSetting) {
    recolour_balloon(0x123456);
    recolour_balloon(-1);
    EXPECT_EQ(game.balloonColour, 0x123456);
    EXPECT_EQ(sprite_pixels(0), templ);
    EXPECT_EQ(transformed_sprite_exists(0) != 0, true);
}

TEST_F(BalloonColour, MagentaLitPartsBecomeTransparentShadedStayVisible) {
    recolour_balloon(MAGENTA);
    const int lit = first_index_of(LIT), shaded = first_index_of(SHADED);
    ASSERT_GE(lit, 0);
    ASSERT_GE(shaded, 0);
    EXPECT_EQ(shown_at(lit % 64, lit / 64), gltest::BACKGROUND);
    EXPECT_EQ(shown_at(shaded % 64, shaded / 64), 0xDF00DFu);  // (223, 0, 223)
}

TEST_F(BalloonColour, TheLeaningBalloonHasNoFringeFromItsFirstFrameOnAndAfterARecolour) {
    // As at start-up: the template's colours, drawn for the first time, leaning both ways.
    recolour_balloon(-1);
    for (const float degrees : {17.0f, -23.0f}) {
        const Fringe f = fringe_of_leaning_balloon(degrees, 64);
        EXPECT_EQ(f.foreign, 0) << degrees << " degrees";
        EXPECT_EQ(f.magentaBlends, 0) << degrees << " degrees";
    }
    // A new colour re-makes sprite 0 under the same transformed sprite.
    recolour_balloon(0x40C020);
    const Fringe f = fringe_of_leaning_balloon(31.0f, 77);
    EXPECT_EQ(f.foreign, 0);
    EXPECT_EQ(f.magentaBlends, 0);
}

TEST_F(BalloonColour, TheOneTransformedSpriteShowsEveryNewColour) {
    recolour_balloon(0x00FF00);
    const int lit = first_index_of(LIT);
    EXPECT_EQ(shown_at(lit % 64, lit / 64), 0x00FF00u);
    recolour_balloon(0xFF0000);  // blue
    EXPECT_EQ(shown_at(lit % 64, lit / 64), 0xFF0000u);
    const int clear = first_index_of(MAGENTA);
    EXPECT_EQ(shown_at(clear % 64, clear / 64), gltest::BACKGROUND);
}

}  // namespace
