// The software drawing canvas: a copy of a target's pixels in memory (the screen's back buffer
// or a sprite's texture) that boxes, lines, pixels and text are drawn into byte by byte, and
// that is written back to its target when drawing ends. One canvas is current at a time; every
// drawing operation works on it and does nothing without one. Coordinates are canvas pixels with
// the origin top-left; colours are 0xAABBGGRR (the caller's 24-bit colours have alpha 0).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "display/registry.h"

// Format flags.
inline constexpr int CANVAS_RGB = 0x08;          // 3 bytes per pixel: red, green, blue
inline constexpr int CANVAS_RGBX = 0x20;         // 4 bytes per pixel: red, green, blue, unused
inline constexpr int CANVAS_RGBA = 0x40;         // 4 bytes per pixel
inline constexpr int CANVAS_BOTTOM_UP = 0x8000;  // stored row 0 is the bottom row

// Screen canvases keep red, green, blue and a fourth byte per pixel, bottom row first: the
// rows the screen's textures take as they are.
inline constexpr int SCREEN_CANVAS_FORMAT = CANVAS_RGBX | CANVAS_BOTTOM_UP;

// Drawing mode flags.
inline constexpr int DRAW_TEXT_OVER = 0x01;   // text leaves its background untouched
inline constexpr int DRAW_XOR = 0x02;         // written bytes are XORed with the colour
inline constexpr int DRAW_OUTLINE = 0x04;     // boxes draw their one-pixel outline
inline constexpr int DRAW_ALPHA_ONLY = 0x08;  // writes go to the alpha byte only
inline constexpr int DRAW_BLEND = 0x10;       // blend with the colour's alpha
inline constexpr int DRAW_BLEND_2 = 0x20;     // the same

struct Canvas;
struct TextState;

// A colour as the drawing operations apply it.
struct AppliedColour {
    int r, g, b, a, inverseA;  // r, g, b premultiplied by a when the canvas blends premultiplied
};

using CommitFn = void (*)(Canvas& canvas, bool keep);

// A rectangle of canvas pixels, x0 <= x < x1 and y0 <= y < y1 (top-left origin); empty when
// x0 >= x1 or y0 >= y1.
struct CanvasRect {
    int x0, y0, x1, y1;
};

inline bool rect_is_empty(const CanvasRect& r) {
    return r.x0 >= r.x1 || r.y0 >= r.y1;
}

// The smallest rectangle holding both (an empty one adds nothing).
inline CanvasRect joined_rect(const CanvasRect& a, const CanvasRect& b) {
    if (rect_is_empty(a)) return b;
    if (rect_is_empty(b)) return a;
    return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1,
            a.y1 > b.y1 ? a.y1 : b.y1};
}

// A run of one row's pixels, x0 <= x < x1.
struct CanvasSpan {
    int x0, x1;
    bool operator==(const CanvasSpan&) const = default;
};

// For each row of a screen canvas (top row first), the runs of pixels it holds, sorted, with
// room between them: copied in when drawing first reached them, and drawn on since.
using CanvasRows = std::vector<std::vector<CanvasSpan>>;

// A solid box a screen canvas holds without its pixels: every pixel of rect has the four bytes
// of colour (R, G, B, 255 as they lie in memory). The boxes of a canvas never overlap, and
// their pixels count among the runs it holds; drawing that reaches a box writes the pixels it
// reaches first and leaves the rest of the box as smaller boxes.
struct CanvasBox {
    CanvasRect rect;
    uint32_t colour;
};
using CanvasBoxes = std::vector<CanvasBox>;

struct Canvas {
    uint8_t* pixels;  // pitch x height bytes; null once the canvas is written back
    std::unique_ptr<uint8_t[]> ownPixels;  // what pixels points at, unless the target lends it
    int pitch;
    int width, height;
    int bitsPerPixel;
    int format;
    int bytesPerPixel;
    bool bottomUp;
    int mode;
    bool blendPremultiplied;
    uint32_t frontRequested;
    AppliedColour front;
    uint32_t backRequested;
    uint32_t backApplied;
    AppliedColour back;
    CommitFn commit;
    ObjectId sourceSprite;
    TextState* text;
    // Screen canvases copy the screen only where drawing reaches, when it first does, and write
    // back only what they hold: held, lent by the write-back with the pixels. Where the screen
    // held only its clear colour, a run is filled with it instead of read, and a run a box
    // overwrites is neither.
    bool readOnDemand;
    bool fillOnly;
    uint32_t fillColour;
    CanvasRows* held;
    CanvasBoxes* boxes;  // lent with held: its boxes of one colour whose pixels are not written
};

// Prepares the empty current-canvas slot.
void init_drawing();

// Targets: each copies the pixels, makes the new canvas current and returns it, or null.
//
// The screen canvas copies each run of the screen's pixels when drawing first reaches it (not
// at all where a box overwrites it; where the screen holds only its clear colour, it fills the
// run with that colour instead of reading it) and writes back only the runs it holds
// (screen_write_back.h). A plain filled box only records its rectangle and colour (boxes);
// its pixels are written when later drawing or reading reaches them, and the write-back draws
// what is left of it as one quad of its colour. Its pixels and runs are the write-back's, kept from
// one canvas to the next. The pixels it leaves on the screen are exactly those of reading and
// writing the whole screen. Nothing else may draw on the screen while a screen canvas is current.
// Screen canvases have SCREEN_CANVAS_FORMAT; sprite canvases CANVAS_RGB | CANVAS_BOTTOM_UP, rows
// padded to a multiple of 4 bytes.
Canvas* screen_canvas();
Canvas* sprite_canvas(ObjectId sprite);
// A zero-filled canvas in plain memory (CANVAS_RGB, plus CANVAS_BOTTOM_UP when asked), written
// back nowhere: for drawing that needs no target.
Canvas* memory_canvas(int width, int height, int format);

// The screen canvas of the plain round trip: it reads back the whole screen when made and
// writes all of it back through a texture of its own. The canvas above gives the same pixels
// for less; this one stays for comparing the two. While on, screen_canvas makes this one.
Canvas* full_screen_canvas();
void use_full_screen_round_trip(bool on);

// Non-zero when drawing can start on the canvas (made current by its target). On 0 the canvas
// is gone and no canvas is current.
int begin_drawing(Canvas* canvas);
// Writes the current canvas back to its target and frees it.
void end_drawing();
// The current canvas, or null.
Canvas* current_canvas();

void fill_box(int x, int y, int width, int height, uint32_t color);
void draw_line(int x1, int y1, int x2, int y2, uint32_t color);
// Outside the canvas: set_pixel does nothing and get_pixel returns 0.
void set_pixel(int x, int y, uint32_t color);
uint32_t get_pixel(int x, int y);
void set_draw_mode(int mode);
uint8_t* canvas_pixels();
int canvas_pitch();
int canvas_format();

// For the commit functions: the canvas lets go of its pixels (freeing them when they are its
// own); begin_drawing refuses it from then on.
void release_canvas_pixels(Canvas& canvas);

// Writes the pixels of all the canvas's unwritten boxes, which it then no longer has.
void write_canvas_boxes(Canvas& canvas);

// For drawing code that writes through pixel_address: the rectangle (clipped to the canvas by
// the caller) is about to be drawn on, so its pixels must hold the target's.
void touch_canvas(Canvas& canvas, int x, int y, int width, int height);

// For the text module: make the front colour current, and write one pixel's bytes.
void apply_front_colour(Canvas& canvas, uint32_t color);
void apply_back_colour(Canvas& canvas);
uint8_t* pixel_address(Canvas& canvas, int x, int y);
