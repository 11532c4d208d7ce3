/*
 * Builds the balloon sprite by copying the template and replacing its two marker reds with a
 * chosen colour and a darker shade. Two 32-bit pixel layouts are painted directly in canvas
 * memory, and other formats go through get_pixel and set_pixel. The sprite's transparency is then
 * set again, and the transformed sprite is created if it does not exist yet.
 */
#include "world/balloon_colour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "display/canvas.h"
#include "display/sprite.h"
#include "display/transformed_sprite.h"
#include "world/game_state.h"

namespace {

constexpr int BALLOON_AREA = 64;           // the template's painted square, from its top-left
constexpr uint32_t LIT_RED = 0x0000FF;     // (255, 0, 0) as a colour value
constexpr uint32_t SHADED_RED = 0x2525E1;  // (225, 37, 37)
constexpr uint32_t MAGENTA = 0xFF00FF;

// A colour value (red low) as a word with red in bits 16-23 and blue in bits 0-7.
uint32_t to_red_high(uint32_t colour) {
    // Swaps the outer bytes and drops bits 24-31: 0x2525E1 becomes 0xE12525.
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

// Paints the markers in 32-bit words of the given byte order.
void paint_words(int width, int height, uint32_t lit, uint32_t shaded, uint32_t colour,
                 uint32_t shade) {
    uint8_t* base = canvas_pixels();
    const int pitch = canvas_pitch();
    for (int y = 0; y < height; ++y) {
        uint8_t* row = base + static_cast<ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            uint32_t word;
            // Copying through memcpy avoids any alignment or aliasing assumption about the byte
            // buffer.
            std::memcpy(&word, row + x * 4, 4);
            // The top byte is not part of the colour, so it is left out of the match.
            const uint32_t rgb = word & 0xFFFFFF;
            if (rgb == lit) {
                word = colour;
            } else if (rgb == shaded) {
                word = shade;
            } else {
                continue;
            }
            std::memcpy(row + x * 4, &word, 4);
        }
    }
}

}  // namespace

int balloon_shade(int colour) {
    // Multiplying before dividing keeps the precision: 225 * 7 / 8 gives 196, whereas 225 / 8 * 7
    // would give 196 only by chance and 7 / 8 alone would be 0.
    const int r = (colour & 0xFF) * 7 / 8;
    const int g = (colour >> 8 & 0xFF) * 7 / 8;
    const int b = (colour >> 16 & 0xFF) * 7 / 8;
    return r | g << 8 | b << 16;
}

int balloon_shown_colour() {
    return game.balloonColour >= 0 ? game.balloonColour : int(LIT_RED);
}

void recolour_balloon(int colour) {
    // Starting from the template each time brings the markers back; an already painted balloon may
    // have none left to find.
    copy_sprite(BALLOON_TEMPLATE_SPRITE, BALLOON_SPRITE, SPRITE_TRANSFORMABLE);
    if (colour >= 0) {
        game.balloonColour = colour;
        const int shade = balloon_shade(colour);
        if (begin_drawing(sprite_canvas(BALLOON_SPRITE))) {
            // The painted square, kept inside the image when the template is smaller.
            const int width = std::min(BALLOON_AREA, sprite_width(BALLOON_SPRITE));
            const int height = std::min(BALLOON_AREA, sprite_height(BALLOON_SPRITE));
            const int format = canvas_format();
            if (format & CANVAS_RGBA) {
                // This layout holds red in bits 16-23, so markers and paint are converted once
                // here rather than for each pixel.
                paint_words(width, height, to_red_high(LIT_RED), to_red_high(SHADED_RED),
                            to_red_high(colour), to_red_high(shade));
            } else if (format & CANVAS_RGBX) {
                paint_words(width, height, LIT_RED, SHADED_RED, colour, shade);
            } else {
                for (int y = 0; y < height; ++y) {
                    for (int x = 0; x < width; ++x) {
                        const uint32_t c = get_pixel(x, y);
                        if (c == LIT_RED) {
                            set_pixel(x, y, colour);
                        } else if (c == SHADED_RED) {
                            set_pixel(x, y, shade);
                        }
                    }
                }
            }
            end_drawing();
        }
    }
    set_transparent_color(BALLOON_SPRITE, MAGENTA);
    // Later calls keep the existing transformed sprite and its zoom.
    if (!transformed_sprite_exists(BALLOON_SPRITE)) {
        create_transformed_sprite(BALLOON_SPRITE, BALLOON_SPRITE);
        // Both sides use scaleY, which keeps the proportions: at 1.5 a 64 x 64 image becomes 96 x
        // 96.
        zoom_transformed_sprite(
            BALLOON_SPRITE, static_cast<int>(std::rint(sprite_width(BALLOON_SPRITE) * game.scaleY)),
            static_cast<int>(std::rint(sprite_height(BALLOON_SPRITE) * game.scaleY)));
    }
}
