#include "display/text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "display/canvas.h"
#include "platform/font_render.h"

// The text engine's default: the system's sans-serif face at 12 pixels.
namespace {

constexpr int DEFAULT_SIZE = 12;

// Font table elements point at their record; the reference handed out is a serial number,
// never 0 or -1.
struct FontSlot {
    uint32_t reference;
    FontRecord* record;
};

ObjectTable* fontTable = nullptr;
uint32_t nextReference = 1;
uint32_t defaultFace = 0;

struct LiveFont {
    uint32_t reference;
    const FontRecord* record;
};
std::vector<LiveFont> liveFonts;

const FontRecord* font_by_reference(int reference) {
    for (const LiveFont& f : liveFonts)
        if (static_cast<int>(f.reference) == reference) return f.record;
    return nullptr;
}

}  // namespace

struct TextState {
    uint32_t face;
    int size;
    int width;                    // bitmap width, the canvas's
    std::vector<uint8_t> bitmap;  // width x 50 pixels of R, G, B, ignored; rows top first
};

int init_fonts() {
    if (fontTable == nullptr) fontTable = create_table(sizeof(FontSlot), 16, free_font);
    return fontTable != nullptr ? 1 : 0;
}

int load_font(ObjectId id, const char* name, int size) {
    // The empty name is no family: the default face is reached through set_canvas_font(0).
    if (fontTable == nullptr || name == nullptr || name[0] == '\0') return 0;
    size = static_cast<int8_t>(size);  // the size is a signed byte
    if (size < 1) return 0;
    const uint32_t face = font_find(name, 0);
    if (face == 0) return 0;
    FontRecord* record = new (std::nothrow) FontRecord{face, 0, static_cast<int16_t>(size), 0};
    if (record == nullptr) {
        font_release(face);
        return 0;
    }
    ObjectId handle = 0;
    FontSlot* slot = obtain_as<FontSlot>(fontTable, id, &handle);
    if (slot == nullptr) {
        font_release(face);
        delete record;
        return 0;
    }
    slot->record = record;
    slot->reference = nextReference++;
    if (nextReference == 0xFFFFFFFFu) nextReference = 1;
    liveFonts.push_back({slot->reference, record});
    return id == NEW_OBJECT ? handle : static_cast<int>(slot->reference);
}

void free_font(ObjectId id) {
    if (fontTable == nullptr) return;
    FontSlot* slot = lookup_as<FontSlot>(fontTable, id);
    if (slot == nullptr) return;
    std::erase_if(liveFonts, [&](const LiveFont& f) { return f.reference == slot->reference; });
    font_release(slot->record->systemFont);
    delete slot->record;
    release(fontTable, id);
}

void release_all_fonts() {
    if (fontTable != nullptr) release_all(fontTable);
}

namespace {

TextState* text_state() {
    Canvas* canvas = current_canvas();
    return canvas != nullptr ? canvas->text : nullptr;
}

bool select_font(TextState& state, int width, int reference) {
    const FontRecord* record = font_by_reference(reference);
    uint32_t face = 0;
    int size = DEFAULT_SIZE;
    if (record != nullptr) {
        face = record->systemFont;
        size = record->size;
    } else {
        if (defaultFace == 0) defaultFace = font_find("", 0);
        face = defaultFace;
    }
    // A bitmap of the same width is kept: drawing clears the rows it renders into first.
    const size_t bytes = static_cast<size_t>(width) * 4 * TEXT_BITMAP_HEIGHT;
    if (state.bitmap.size() != bytes) {
        try {
            std::vector<uint8_t> bitmap(bytes, 0);
            state.bitmap.swap(bitmap);
        } catch (const std::bad_alloc&) {
            return false;  // the previous bitmap and font stay
        }
    }
    state.width = width;
    state.face = face;
    state.size = size;
    return true;
}

bool measure(const TextState& state, const char* text, TextExtent* extent) {
    return text != nullptr && text[0] != '\0' && font_measure(state.face, state.size, text, extent);
}

// Blends rows [0, rows) of the bitmap, columns [0, width), over the canvas at (x, y). The caller
// has limited the region to the canvas's range (x > -width, y > -rows), so nothing overflows.
void blend_bitmap(Canvas& canvas, const TextState& state, int x, int y, int width, int rows) {
    int srcX = 0, srcY = 0;
    if (x < 0) {
        srcX = -x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        srcY = -y;
        rows += y;
        y = 0;
    }
    width = std::min({width, canvas.width - x, state.width - srcX});
    rows = std::min(rows, canvas.height - y);
    if (width <= 0 || rows <= 0) return;
    const int mode = canvas.mode;
    if ((mode & DRAW_ALPHA_ONLY) != 0 && canvas.bytesPerPixel == 3) return;
    touch_canvas(canvas, x, y, width, rows);
    const bool painted = (mode & DRAW_TEXT_OVER) == 0;
    const uint32_t f = canvas.frontRequested;
    const int front[3] = {static_cast<int>(f & 0xFF), static_cast<int>((f >> 8) & 0xFF),
                          static_cast<int>((f >> 16) & 0xFF)};
    const int frontAlpha = static_cast<int>(f >> 24);
    const int back[3] = {canvas.back.r, canvas.back.g, canvas.back.b};
    for (int row = 0; row < rows; ++row) {
        const uint8_t* src =
            state.bitmap.data() + static_cast<size_t>(srcY + row) * state.width * 4 + srcX * 4;
        uint8_t* dst = pixel_address(canvas, x, y + row);
        for (int col = 0; col < width; ++col, src += 4, dst += canvas.bytesPerPixel) {
            const float u = static_cast<float>(src[0] + src[1] + src[2]) / 765.0f;
            if ((mode & DRAW_XOR) != 0) {
                if (u > 0.5f) {
                    for (int i = 0; i < 3; ++i) dst[i] ^= static_cast<uint8_t>(front[i]);
                } else if (painted) {
                    for (int i = 0; i < 3; ++i) dst[i] ^= static_cast<uint8_t>(back[i]);
                }
            } else if ((mode & (DRAW_BLEND | DRAW_BLEND_2)) != 0) {
                const int k = static_cast<int>(u * static_cast<float>(frontAlpha));
                for (int i = 0; i < 3; ++i)
                    dst[i] = static_cast<uint8_t>((front[i] * k + dst[i] * (255 - k)) / 255);
            } else {
                const int c = static_cast<int>(u * 255.0f);
                for (int i = 0; i < 3; ++i) {
                    const int under = painted ? back[i] : dst[i];
                    dst[i] = static_cast<uint8_t>((front[i] * c + under * (255 - c)) / 255);
                }
            }
        }
    }
}

}  // namespace

namespace {

// The state of the canvas drawn last, kept for the next one: every frame's canvases draw text,
// and a state's bitmap is a canvas wide, 50 rows of it.
std::unique_ptr<TextState> spareState;

}  // namespace

TextState* create_text_state(const Canvas& canvas) {
    TextState* state = spareState.release();
    if (state == nullptr) state = new (std::nothrow) TextState{};
    if (state == nullptr) return nullptr;
    if (!select_font(*state, canvas.width, -1)) {
        delete state;
        return nullptr;
    }
    return state;
}

void destroy_text_state(TextState* state) {
    spareState.reset(state);
}

void set_canvas_font(int font) {
    TextState* state = text_state();
    if (state != nullptr) select_font(*state, state->width, font);
}

int text_width(const char* text) {
    const TextState* state = text_state();
    TextExtent extent;
    return state != nullptr && measure(*state, text, &extent) ? extent.width : 0;
}

int text_height(const char* text) {
    const TextState* state = text_state();
    TextExtent extent;
    return state != nullptr && measure(*state, text, &extent) ? extent.height : 0;
}

int draw_text(int x, int y, const char* text, uint32_t color) {
    Canvas* canvas = current_canvas();
    TextState* state = canvas != nullptr ? canvas->text : nullptr;
    TextExtent extent;
    if (state == nullptr || state->bitmap.empty() || !measure(*state, text, &extent)) return x;
    if (color != canvas->frontRequested) apply_front_colour(*canvas, color);
    if (canvas->backRequested != canvas->backApplied) apply_back_colour(*canvas);

    const int rows = std::min(extent.height, TEXT_BITMAP_HEIGHT);
    if (rows <= 0) return x;
    // The text's box in 64 bits, so that no position overflows; the result saturates at the
    // ends of int range. Only a box that reaches onto the canvas is rendered.
    const int64_t left = x, right = left + extent.width;
    const int end = static_cast<int>(std::clamp<int64_t>(right, INT_MIN, INT_MAX));
    if (right <= 0 || left >= canvas->width || int64_t{y} + rows <= 0 || y >= canvas->height)
        return end;
    // Left of the canvas the text is rendered shifted left, so that its visible part lands
    // where it would if the canvas went on to the left.
    const int shift = left < 0 ? static_cast<int>(-left) : 0;
    const int copyX = left < 0 ? 0 : x;
    const int copyWidth = extent.width - shift;
    std::memset(state->bitmap.data(), 0, static_cast<size_t>(rows) * state->width * 4);
    if (!font_render(state->face, state->size, text, state->bitmap.data(), state->width, rows,
                     state->width * 4, -shift, extent.ascent))
        return x;
    blend_bitmap(*canvas, *state, copyX, y, copyWidth, rows);
    return end;
}
