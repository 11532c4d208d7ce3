// Fonts and text on the current canvas. Fonts are found by family name and held in the font
// table; text is rendered white on black into a 50-row bitmap as wide as the canvas, whose grey
// level is then the coverage with which the caller's colour is blended into the canvas (mode 1
// keeps the background, mode 0 paints it with the back colour). Text taller than 50 rows is cut.
#pragma once

#include <cstdint>
#include <string_view>

#include "display/registry.h"

struct Canvas;

struct FontRecord {
    uint32_t systemFont;  // the face found for name and style
    int16_t family;
    int16_t size;   // pixels
    int16_t style;  // 1 bold, 2 italic, 4 underline
};

// Rows of the text bitmap.
inline constexpr int TEXT_BITMAP_HEIGHT = 50;

// Creates the font table. Returns 1, or 0 when it cannot be made.
int init_fonts();
// Loads the font of that family at size pixels (1..127). Returns the font's reference for a
// number (for set_canvas_font), the handle for -1, 0 when the font is unknown (an earlier font
// of the number then stays).
int load_font(ObjectId id, const char* name, int size);
void free_font(ObjectId id);
void release_all_fonts();

// Selects a font by the reference load_font returned for a number; 0 or -1 select the default
// font. Works on the current canvas once drawing has begun.
void set_canvas_font(int font);
// Draws text with the top-left corner of its box at (x, y); returns x plus the text's width, or
// x when nothing was drawn.
int draw_text(int x, int y, const char* text, uint32_t color);
int text_width(const char* text);
int text_height(const char* text);

// The per-canvas text state, made by begin_drawing with the default font. The last one
// destroyed is kept and made again from for the next canvas (its memory stays allocated).
struct TextState;
TextState* create_text_state(const Canvas& canvas);
void destroy_text_state(TextState* state);
