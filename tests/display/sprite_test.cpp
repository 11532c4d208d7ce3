// Sprites on a real screen: loading with colour keys and alpha, row order, re-creating a number,
// copying, grabbing, saving and refusing what cannot become a texture.
#include "display/sprite.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "display/canvas.h"
#include "gl_screen.h"

namespace {

using gltest::BACKGROUND;
using gltest::fixture_path;
using gltest::screen_pixel;
using Bytes = std::vector<uint8_t>;

class Sprites : public gltest::GlScreen {};

uint32_t picture_pixel(const Bytes& rgb, int x, int y) {
    const uint8_t* p = &rgb[static_cast<size_t>(3 * (y * 5 + x))];
    return p[0] | p[1] << 8 | p[2] << 16;
}

TEST_F(Sprites, BlackIsTheFirstKeyAndTheFileTopRowIsDrawnOnTop) {
    const Bytes picture = gltest::read_bytes(fixture_path("picture.rgb"));
    ASSERT_NE(load_sprite(1, fixture_path("picture.png").c_str(), SPRITE_TRANSFORMABLE), 0);
    EXPECT_EQ(sprite_width(1), 5);
    EXPECT_EQ(sprite_height(1), 3);
    EXPECT_EQ(find_sprite(1)->depth, 24);
    draw_sprite(1, 20, 30);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint32_t want = picture_pixel(picture, x, y);
            EXPECT_EQ(screen_pixel(20 + x, 30 + y), want == 0 ? BACKGROUND : want) << x << "," << y;
        }
    EXPECT_EQ(screen_pixel(19, 30), BACKGROUND);
    EXPECT_EQ(screen_pixel(20, 33), BACKGROUND);

    // Re-keyed with magenta: black becomes opaque.
    set_transparent_color(1, 0xFF00FF);
    clear_screen(BACKGROUND);
    draw_sprite(1, 20, 30);
    EXPECT_EQ(screen_pixel(24, 30), 0u);
    EXPECT_EQ(screen_pixel(20, 32), 0u);
}

TEST_F(Sprites, OwnAlphaOnlyWithModeEight) {
    // rgba.png: the picture with alpha 128 everywhere.
    ASSERT_NE(load_sprite(2, fixture_path("rgba.png").c_str(), SPRITE_TRANSFORMABLE), 0);
    ASSERT_NE(
        load_sprite(3, fixture_path("rgba.png").c_str(), SPRITE_TRANSFORMABLE | SPRITE_OWN_ALPHA),
        0);
    EXPECT_EQ(find_sprite(2)->mode, SPRITE_TRANSFORMABLE);
    EXPECT_EQ(find_sprite(3)->mode, SPRITE_TRANSFORMABLE | SPRITE_OWN_ALPHA);
    set_transparent_color(3, 0x0000F8);  // ignored: the sprite keeps its own alpha
    draw_sprite(2, 0, 0);
    draw_sprite(3, 0, 10);
    EXPECT_EQ(screen_pixel(0, 0), 0x0000F8u);   // opaque red
    const uint32_t half = screen_pixel(0, 10);  // red over the background at one half
    EXPECT_NEAR(static_cast<int>(half & 0xFF), (0xF8 + 0x0A) / 2, 2);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 0x1E / 2, 2);

    // A 24-bit image asked to keep its alpha has none: the key applies and the flag goes.
    ASSERT_NE(load_sprite(4, fixture_path("picture.png").c_str(), 12), 0);
    EXPECT_EQ(find_sprite(4)->mode, SPRITE_TRANSFORMABLE);
}

TEST_F(Sprites, ReCreatingANumberKeepsOneSpriteAndItsTextureName) {
    const int first = load_sprite(1, fixture_path("picture.png").c_str(), SPRITE_TRANSFORMABLE);
    ASSERT_NE(first, 0);
    const int second = load_sprite(1, fixture_path("plain.png").c_str(), SPRITE_TRANSFORMABLE);
    EXPECT_EQ(second, first);
    EXPECT_EQ(sprite_width(1), 37);

    // The balloon case: a transformed sprite made from sprite 0 shows a re-created sprite 0.
    ASSERT_NE(load_sprite(5, fixture_path("picture.png").c_str(), SPRITE_TRANSFORMABLE), 0);
    ASSERT_NE(copy_sprite(5, 0, SPRITE_TRANSFORMABLE), 0);
    ASSERT_NE(create_transformed_sprite(0, 0), 0);
    ASSERT_NE(sprite_canvas(0), nullptr);
    ASSERT_NE(begin_drawing(current_canvas()), 0);
    fill_box(0, 0, 5, 3, 0x00FF00);
    end_drawing();
    ASSERT_NE(copy_sprite(0, 0, SPRITE_TRANSFORMABLE), 0);  // onto its own number: same image
    begin_transformed_pass();
    display_transformed_sprite(0, 50, 50);
    end_transformed_pass();
    EXPECT_EQ(screen_pixel(50, 50), 0x00FF00u);
    EXPECT_EQ(screen_pixel(54, 52), 0x00FF00u);

    EXPECT_EQ(sprite_width(-5), 0);
    free_sprite(5);
    EXPECT_EQ(sprite_width(5), 0);
    EXPECT_EQ(find_sprite(5), nullptr);
    free_sprite(5);  // twice is harmless
}

TEST_F(Sprites, HandlesAreNotNumbersAndCloseReleasesEverySprite) {
    const int a = load_sprite(NEW_OBJECT, fixture_path("picture.png").c_str(), 4);
    const int b = copy_sprite(a, NEW_OBJECT, -1);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a >= 0 && a < 64);
    EXPECT_EQ(find_sprite(b)->mode, 4);
    EXPECT_EQ(find_sprite(b)->depth, 0);
    ASSERT_NE(load_sprite(7, fixture_path("picture.png").c_str(), 4), 0);
    release_all_sprites();
    EXPECT_EQ(sprite_width(7), 0);
    EXPECT_EQ(sprite_width(a), 0);
    EXPECT_EQ(sprite_width(b), 0);
}

Bytes read_with_imagemagick(const std::string& path) {
    FILE* pipe = popen(("convert '" + path + "' -depth 8 rgb:-").c_str(), "r");
    if (pipe == nullptr) return {};
    Bytes out;
    uint8_t buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.insert(out.end(), buffer, buffer + n);
    pclose(pipe);
    return out;
}

class SavedFiles : public Sprites {
protected:
    void SetUp() override {
        Sprites::SetUp();
        dir = std::filesystem::temp_directory_path() / ("sf_sprites_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        Sprites::TearDown();
    }
    std::filesystem::path dir;
};

TEST_F(SavedFiles, OddWidthSpriteSavesWithPaddedRows) {
    // Pixel (x, y) is (x, y, x + y) modulo 256.
    const Bytes bmp = gltest::make_bmp(641, 3, [](int x, int y) {
        return static_cast<uint32_t>((x & 255) | y << 8 | ((x + y) & 255) << 16);
    });
    ASSERT_NE(load_sprite_from_memory(1, bmp.data(), 4, bmp.size()), 0);
    const std::string path = (dir / "wide.png").string();
    ASSERT_EQ(save_sprite(1, path.c_str(), PNG_FORMAT_TAG), 1);
    const Bytes back = read_with_imagemagick(path);
    ASSERT_EQ(back.size(), 641u * 3 * 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 641; x += 40) {
            const uint8_t* p = &back[static_cast<size_t>((y * 641 + x) * 3)];
            EXPECT_EQ(p[0], static_cast<uint8_t>(x)) << x << "," << y;
            EXPECT_EQ(p[1], y);
            EXPECT_EQ(p[2], static_cast<uint8_t>(x + y));
        }
    EXPECT_EQ(save_sprite(1, "", PNG_FORMAT_TAG), 0);
    EXPECT_EQ(save_sprite(99, path.c_str(), PNG_FORMAT_TAG), 0);
}

TEST_F(SavedFiles, ScreenshotOfTheWholeScreenHasTheTopRowFirst) {
    ASSERT_NE(screen_canvas(), nullptr);
    ASSERT_NE(begin_drawing(current_canvas()), 0);
    fill_box(0, 0, 640, 1, 0x0000FF);    // top row red
    fill_box(0, 479, 640, 1, 0xFF0000);  // bottom row blue
    fill_box(100, 200, 10, 5, 0x00FF00);
    end_drawing();
    const int shot = grab_screen_sprite(NEW_OBJECT, 0, 0, 640, 480);
    ASSERT_NE(shot, 0);
    EXPECT_EQ(find_sprite(shot)->mode, 0);
    const std::string path = (dir / "shot.png").string();
    ASSERT_EQ(save_sprite(shot, path.c_str(), PNG_FORMAT_TAG), 1);
    free_sprite(shot);
    const Bytes png = gltest::read_bytes(path);
    ASSERT_GT(png.size(), 30u);
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 2);  // RGB
    EXPECT_EQ(png[28], 0);  // not interlaced
    const Bytes rgb = read_with_imagemagick(path);
    ASSERT_EQ(rgb.size(), 640u * 480 * 3);
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgb[static_cast<size_t>((y * 640 + x) * 3)];
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    };
    EXPECT_EQ(at(5, 0), 0x0000FFu);
    EXPECT_EQ(at(5, 479), 0xFF0000u);
    EXPECT_EQ(at(100, 200), 0x00FF00u);
    EXPECT_EQ(at(109, 204), 0x00FF00u);
    EXPECT_EQ(at(110, 204), BACKGROUND);

    // A grab of a part, keyed with the default colour, is mode 0 and not transformable.
    set_transparent_color(-1, 0x00FF00);
    const int part = grab_screen_sprite(3, 98, 199, 4, 3);
    ASSERT_NE(part, 0);
    EXPECT_EQ(create_transformed_sprite(NEW_OBJECT, 3), 0);
    ASSERT_NE(copy_sprite(3, 4, SPRITE_TRANSFORMABLE), 0);
    clear_screen(0x808080);
    draw_sprite(4, 0, 0);
    EXPECT_EQ(screen_pixel(0, 0), BACKGROUND);  // (98, 199) was background
    EXPECT_EQ(screen_pixel(2, 1), 0x808080u);   // (100, 200) was green: keyed away
}

TEST_F(SavedFiles, WhatCannotBecomeASpriteIsRefused) {
    ASSERT_NE(load_sprite(1, fixture_path("picture.png").c_str(), 4), 0);
    // A missing file leaves the number alone.
    EXPECT_EQ(load_sprite(1, (dir / "none.png").c_str(), 4), 0);
    EXPECT_EQ(sprite_width(1), 5);
    // Data that opens but fails releases the number's earlier sprite.
    const std::string empty = (dir / "empty.png").string();
    std::fclose(std::fopen(empty.c_str(), "wb"));
    EXPECT_EQ(load_sprite(1, empty.c_str(), 4), 0);
    EXPECT_EQ(sprite_width(1), 0);

    // A header announcing more than a texture can hold is refused before decoding.
    ASSERT_GT(gl_max_texture_size(), 0);
    ASSERT_LT(gl_max_texture_size(), 30000);
    EXPECT_EQ(load_sprite(2, fixture_path("huge.png").c_str(), 4), 0);
    EXPECT_EQ(load_sprite(NEW_OBJECT, fixture_path("huge.png").c_str(), 4), 0);
    EXPECT_EQ(sprite_width(2), 0);
    const Bytes noise = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(load_sprite_from_memory(2, noise.data(), 4, noise.size()), 0);
}

// 68 bytes announce 16384 x 16384 pixels, which a software GL texture could hold: the image is
// refused from its header, and no buffer for its 1 GiB of pixels is ever made.
TEST_F(SavedFiles, ImageFarLargerThanAnySpriteIsRefusedBeforeAnyBuffer) {
    ASSERT_GE(gl_max_texture_size(), 8192);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(load_sprite(3, fixture_path("announces16k.png").c_str(), 4), 0);
    EXPECT_EQ(sprite_width(3), 0);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB of peak memory grown";
}

// A file cut short in its image data (the upper rows decode, the rest never comes) or damaged
// within it is no sprite, as a missing file is: no black box of the announced size. The number
// it was loaded under names nothing afterwards, and a whole file loads under it again.
TEST_F(SavedFiles, APngThatDoesNotDecodeToItsLastRowIsNoSprite) {
    // The image data comes in small chunks, so half the file holds the upper rows.
    const Bytes whole = gltest::read_bytes(fixture_path("split_idat.png"));
    Bytes cut = whole;
    cut.resize(whole.size() / 2);
    Bytes damaged = whole;
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 16; ++i) damaged[i] ^= 0x5A;
    for (const Bytes* png : {&cut, &damaged}) {
        ASSERT_NE(load_sprite_from_memory(1, whole.data(), 4, whole.size()), 0);
        EXPECT_EQ(load_sprite_from_memory(1, png->data(), 4, png->size()), 0);
        EXPECT_EQ(sprite_width(1), 0);
        EXPECT_EQ(sprite_height(1), 0);
        EXPECT_EQ(load_sprite_from_memory(NEW_OBJECT, png->data(), 4, png->size()), 0);
    }
    ASSERT_NE(load_sprite_from_memory(1, whole.data(), 4, whole.size()), 0);
    EXPECT_EQ(sprite_width(1), 37);
    EXPECT_EQ(sprite_height(1), 21);
}

}  // namespace
