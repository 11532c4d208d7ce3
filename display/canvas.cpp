#include "display/canvas.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "display/screen.h"
#include "display/screen_write_back.h"
#include "display/sprite.h"
#include "display/text.h"
#include "platform/gl_draw.h"

namespace {

Canvas* current = nullptr;
bool fullRoundTrip = false;

// Copies one part of the screen into the canvas: the clear colour, or the pixels read back.
void copy_in(Canvas& canvas, const CanvasRect& r) {
    if (rect_is_empty(r)) return;
    const int width = r.x1 - r.x0;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (canvas.fillOnly) {
        const uint8_t rgbx[4] = {static_cast<uint8_t>(canvas.fillColour),
                                 static_cast<uint8_t>(canvas.fillColour >> 8),
                                 static_cast<uint8_t>(canvas.fillColour >> 16), 255};
        uint8_t* row = pixel_address(canvas, r.x0, r.y0);
        for (int i = 0; i < width; ++i) std::memcpy(row + 4 * i, rgbx, 4);
        for (int y = r.y0 + 1; y < r.y1; ++y)
            std::memcpy(pixel_address(canvas, r.x0, y), row, rowBytes);
        return;
    }
    // Stored rows run bottom first: the rectangle's lowest row is its first in memory.
    const Screen& screen = screen_state();
    if (!gl_read_frame_rows(screen.bufferX + r.x0, screen.bufferY + canvas.height - r.y1, width,
                            r.y1 - r.y0, pixel_address(canvas, r.x0, r.y1 - 1), canvas.width)) {
        // Never leave memory undefined: a failed read shows black.
        for (int y = r.y0; y < r.y1; ++y) std::memset(pixel_address(canvas, r.x0, y), 0, rowBytes);
    }
}

// The parts of [x0, x1) that the row's runs leave out, into missing (emptied first).
void missing_parts(const std::vector<CanvasSpan>& row, int x0, int x1,
                   std::vector<CanvasSpan>& missing) {
    missing.clear();
    for (const CanvasSpan& s : row) {
        if (s.x1 <= x0) continue;
        if (s.x0 >= x1) break;
        if (s.x0 > x0) missing.push_back({x0, s.x0});
        x0 = std::max(x0, s.x1);
        if (x0 >= x1) return;
    }
    if (x0 < x1) missing.push_back({x0, x1});
}

// Adds [x0, x1) to the row's runs, joining those it overlaps or meets.
void add_run(std::vector<CanvasSpan>& row, int x0, int x1) {
    auto first = std::lower_bound(row.begin(), row.end(), x0,
                                  [](const CanvasSpan& s, int x) { return s.x1 < x; });
    auto last = first;
    while (last != row.end() && last->x0 <= x1) {
        x0 = std::min(x0, last->x0);
        x1 = std::max(x1, last->x1);
        ++last;
    }
    if (first == last) {
        row.insert(first, CanvasSpan{x0, x1});
    } else {
        *first = CanvasSpan{x0, x1};
        row.erase(first + 1, last);
    }
}

// Writes the four bytes of colour into every pixel of r (inside the canvas).
void write_solid(Canvas& canvas, const CanvasRect& r, uint32_t colour) {
    if (rect_is_empty(r)) return;
    const int width = r.x1 - r.x0;
    uint8_t* first = pixel_address(canvas, r.x0, r.y0);
    for (int i = 0; i < width; ++i) std::memcpy(first + 4 * i, &colour, 4);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = r.y0 + 1; y < r.y1; ++y)
        std::memcpy(pixel_address(canvas, r.x0, y), first, rowBytes);
}

CanvasRect intersection(const CanvasRect& a, const CanvasRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

constexpr size_t MAX_BOXES = 256;

// Takes r out of the canvas's unwritten boxes: the pixels of a box under r are written first
// unless overwritten, and what is left of the box stays as up to four boxes around r.
void cut_boxes(Canvas& canvas, const CanvasRect& r, bool overwritten) {
    if (canvas.boxes == nullptr || canvas.boxes->empty()) return;
    CanvasBoxes& boxes = *canvas.boxes;
    for (size_t i = 0; i < boxes.size();) {
        const CanvasBox box = boxes[i];
        const CanvasRect& b = box.rect;
        const CanvasRect under = intersection(b, r);
        if (rect_is_empty(under)) {
            ++i;
            continue;
        }
        bool roomForPieces = true;
        try {
            boxes.reserve(boxes.size() + 3);
        } catch (const std::bad_alloc&) {
            roomForPieces = false;
        }
        // Without room for what is left, the whole box is written instead.
        if (!roomForPieces)
            write_solid(canvas, b, box.colour);
        else if (!overwritten)
            write_solid(canvas, under, box.colour);
        boxes[i] = boxes.back();
        boxes.pop_back();
        if (!roomForPieces) continue;
        // The pieces left lie outside r: later turns of the loop pass over them.
        const CanvasRect left[4] = {{b.x0, b.y0, b.x1, under.y0},
                                    {b.x0, under.y1, b.x1, b.y1},
                                    {b.x0, under.y0, under.x0, under.y1},
                                    {under.x1, under.y0, b.x1, under.y1}};
        for (const CanvasRect& piece : left)
            if (!rect_is_empty(piece)) boxes.push_back({piece, box.colour});
    }
    // Many small drawings over boxes cut them into ever more pieces, each of which every touch
    // goes through: past a few hundred, they are cheaper written.
    if (boxes.size() > MAX_BOXES) write_canvas_boxes(canvas);
}

// Makes the canvas hold the target's pixels over r (clipped already) from now on. Each run of
// r that it did not hold yet is copied in, rows with the same missing runs together, and the
// boxes under r are written, except when overwritten: every pixel of r is about to be replaced
// whatever it holds.
void touch(Canvas& canvas, const CanvasRect& r, bool overwritten = false) {
    if (!canvas.readOnDemand || rect_is_empty(r)) return;
    cut_boxes(canvas, r, overwritten);
    CanvasRows& rows = *canvas.held;
    // Reused from call to call: touching draws nothing new from the heap once they have grown.
    static std::vector<CanvasSpan> missing, group;
    int groupTop = r.y0;
    const auto copy_group = [&](int bottom) {
        if (overwritten) return;
        for (const CanvasSpan& m : group) copy_in(canvas, {m.x0, groupTop, m.x1, bottom});
    };
    group.clear();
    for (int y = r.y0; y < r.y1; ++y) {
        std::vector<CanvasSpan>& row = rows[static_cast<size_t>(y)];
        missing_parts(row, r.x0, r.x1, missing);
        if (missing != group) {
            copy_group(y);
            group.swap(missing);
            groupTop = y;
        }
        if (!group.empty()) add_run(row, r.x0, r.x1);
    }
    copy_group(r.y1);
}

AppliedColour apply(uint32_t color, bool premultiplied) {
    AppliedColour c;
    c.a = static_cast<int>(color >> 24);
    c.inverseA = 255 - c.a;
    c.r = static_cast<int>(color & 0xFF);
    c.g = static_cast<int>((color >> 8) & 0xFF);
    c.b = static_cast<int>((color >> 16) & 0xFF);
    if (premultiplied) {
        c.r *= c.a;
        c.g *= c.a;
        c.b *= c.a;
    }
    return c;
}

// Mode bits no caller sets (0x40, 0x80, 0x100).
constexpr int DRAW_UNUSED_BITS = 0x1C0;
// Blending modes with any of these bits blend straight, not premultiplied (0x1C2).
constexpr int STRAIGHT_BLEND_BITS = DRAW_XOR | DRAW_UNUSED_BITS;

void reapply_colours(Canvas& canvas) {
    const int m = canvas.mode;
    canvas.blendPremultiplied =
        (m & (DRAW_BLEND | DRAW_BLEND_2)) != 0 && (m & STRAIGHT_BLEND_BITS) == 0;
    canvas.front = apply(canvas.frontRequested, canvas.blendPremultiplied);
    apply_back_colour(canvas);
}

// Writes one pixel in the canvas's mode. colour holds the applied components.
inline void put(const Canvas& canvas, uint8_t* p, const AppliedColour& c) {
    const int m = canvas.mode;
    if ((m & DRAW_ALPHA_ONLY) != 0) {
        if (canvas.bytesPerPixel == 4) p[3] = static_cast<uint8_t>(c.a);
    } else if ((m & DRAW_XOR) != 0) {
        p[0] ^= static_cast<uint8_t>(c.r);
        p[1] ^= static_cast<uint8_t>(c.g);
        p[2] ^= static_cast<uint8_t>(c.b);
    } else if ((m & (DRAW_BLEND | DRAW_BLEND_2)) != 0) {
        if (canvas.blendPremultiplied) {
            p[0] = static_cast<uint8_t>((p[0] * c.inverseA + c.r) / 255);
            p[1] = static_cast<uint8_t>((p[1] * c.inverseA + c.g) / 255);
            p[2] = static_cast<uint8_t>((p[2] * c.inverseA + c.b) / 255);
        } else {
            p[0] = static_cast<uint8_t>((p[0] * c.inverseA + c.r * c.a) / 255);
            p[1] = static_cast<uint8_t>((p[1] * c.inverseA + c.g * c.a) / 255);
            p[2] = static_cast<uint8_t>((p[2] * c.inverseA + c.b * c.a) / 255);
        }
    } else {
        p[0] = static_cast<uint8_t>(c.r);
        p[1] = static_cast<uint8_t>(c.g);
        p[2] = static_cast<uint8_t>(c.b);
    }
}

// Rows of one colour in mode 0 are copied from a row of 256 pixels of that colour, made again
// when the colour or the pixel size changes. A 4-byte pixel's fourth byte is 255.
struct RowPattern {
    uint8_t bytes[4 * 256];
    int colour = -1;  // 0xBBGGRR of the bytes, -1 before the first use
    int bytesPerPixel = 0;
};
RowPattern rowPattern;

// A run of count pixels from (x, y), stepping by step bytes; the caller has clipped it.
void run(Canvas& canvas, int x, int y, int count, int step) {
    uint8_t* p = pixel_address(canvas, x, y);
    const bool overwrite =
        (canvas.mode & (DRAW_ALPHA_ONLY | DRAW_XOR | DRAW_BLEND | DRAW_BLEND_2)) == 0;
    const int bpp = canvas.bytesPerPixel;
    if (!overwrite || step != bpp || count < 2) {
        for (int i = 0; i < count; ++i, p += step) put(canvas, p, canvas.front);
        return;
    }
    const AppliedColour& c = canvas.front;
    const int colour = c.r | c.g << 8 | c.b << 16;
    if (colour != rowPattern.colour || bpp != rowPattern.bytesPerPixel) {
        for (int i = 0; i < 256; ++i) {
            uint8_t* q = rowPattern.bytes + bpp * i;
            put(canvas, q, c);
            if (bpp == 4) q[3] = 255;
        }
        rowPattern.colour = colour;
        rowPattern.bytesPerPixel = bpp;
    }
    const size_t patternBytes = static_cast<size_t>(bpp) * 256;
    for (size_t left = static_cast<size_t>(count) * bpp; left > 0;) {
        const size_t n = std::min(left, patternBytes);
        std::memcpy(p, rowPattern.bytes, n);
        p += n;
        left -= n;
    }
}

// touched: the caller has touched the run already (a filled box touches all its rows at once).
void row_run(Canvas& canvas, int x1, int x2, int y, bool touched = false) {
    if (y < 0 || y >= canvas.height) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, canvas.width - 1);
    if (x1 > x2) return;
    if (!touched) touch(canvas, {x1, y, x2 + 1, y + 1});
    run(canvas, x1, y, x2 - x1 + 1, canvas.bytesPerPixel);
}

void column_run(Canvas& canvas, int x, int y1, int y2) {
    if (x < 0 || x >= canvas.width) return;
    y1 = std::max(y1, 0);
    y2 = std::min(y2, canvas.height - 1);
    if (y1 > y2) return;
    touch(canvas, {x, y1, x + 1, y2 + 1});
    // Canvas rows run downward; stored rows run upward on a bottom-up canvas.
    const int step = canvas.bottomUp ? -canvas.pitch : canvas.pitch;
    run(canvas, x, y1, y2 - y1 + 1, step);
}

void take_front(Canvas& canvas, uint32_t color) {
    if (color != canvas.frontRequested) apply_front_colour(canvas, color);
}

// Moves the end point (a, b) along the line towards (otherA, otherB) until a reaches bound; b
// follows with the slope in double precision, truncated toward zero. a names the axis being
// clipped, b the other one.
void clip_end(int& a, int& b, int otherA, int otherB, int bound) {
    const double slope = (static_cast<double>(otherB) - b) / (static_cast<double>(otherA) - a);
    const double moved = b + slope * (static_cast<double>(bound) - a);
    // Only far-out end points can leave int range; they are dropped by the next axis anyway.
    b = static_cast<int>(std::clamp(moved, -2147483647.0, 2147483647.0));
    a = bound;
}

// Clips both end points to [0, limit] on the axis given first; false when the line lies beyond
// one bound entirely.
bool clip_axis(int& a1, int& b1, int& a2, int& b2, int limit) {
    if ((a1 < 0 && a2 < 0) || (a1 > limit && a2 > limit)) return false;
    if (a1 < 0)
        clip_end(a1, b1, a2, b2, 0);
    else if (a1 > limit)
        clip_end(a1, b1, a2, b2, limit);
    if (a2 < 0)
        clip_end(a2, b2, a1, b1, 0);
    else if (a2 > limit)
        clip_end(a2, b2, a1, b1, limit);
    return true;
}

void commit_sprite(Canvas& canvas, bool keep) {
    const Sprite* sprite = find_sprite(canvas.sourceSprite);
    if (keep && sprite != nullptr && sprite->width == canvas.width &&
        sprite->height == canvas.height) {
        gl_upload_texture(sprite->texture, canvas.width, canvas.height, canvas.pixels,
                          GlPixels{3, 4});
    }
    release_canvas_pixels(canvas);
}

void commit_memory(Canvas& canvas, bool) {
    release_canvas_pixels(canvas);
}

// A canvas on the lent pixels, or on its own, zero-filled when zeroed is set, else left for a
// read-back to fill.
Canvas* make_canvas(int width, int height, int pitch, int format, CommitFn commit, bool zeroed,
                    uint8_t* lent = nullptr) {
    Canvas* canvas = new (std::nothrow) Canvas{};
    if (canvas == nullptr) return nullptr;
    const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height);
    if (lent == nullptr) {
        canvas->ownPixels.reset(zeroed ? new (std::nothrow) uint8_t[bytes]()
                                       : new (std::nothrow) uint8_t[bytes]);
        lent = canvas->ownPixels.get();
    }
    canvas->pixels = lent;
    if (canvas->pixels == nullptr) {
        delete canvas;
        return nullptr;
    }
    canvas->width = width;
    canvas->height = height;
    canvas->pitch = pitch;
    canvas->bitsPerPixel = 24;
    canvas->format = format;
    canvas->bytesPerPixel = (format & (CANVAS_RGBX | CANVAS_RGBA)) != 0 ? 4 : 3;
    canvas->bottomUp = (format & CANVAS_BOTTOM_UP) != 0;
    canvas->commit = commit;
    canvas->sourceSprite = NEW_OBJECT;
    canvas->backRequested = 0xFF000000;
    canvas->backApplied = ~canvas->backRequested;
    canvas->frontRequested = 0;
    canvas->mode = 0;
    reapply_colours(*canvas);
    return canvas;
}

void destroy(Canvas* canvas) {
    if (canvas == current) current = nullptr;
    if (canvas->text != nullptr) destroy_text_state(canvas->text);
    delete canvas;
}

void make_current(Canvas* canvas) {
    // A canvas that was never begun or ended is dropped without writing it back.
    if (current != nullptr && current != canvas) destroy(current);
    current = canvas;
}

}  // namespace

void init_drawing() {
    if (current != nullptr) destroy(current);
    current = nullptr;
}

uint8_t* pixel_address(Canvas& canvas, int x, int y) {
    const int row = canvas.bottomUp ? canvas.height - 1 - y : y;
    return canvas.pixels + static_cast<ptrdiff_t>(x) * canvas.bytesPerPixel +
           static_cast<ptrdiff_t>(row) * canvas.pitch;
}

void apply_front_colour(Canvas& canvas, uint32_t color) {
    canvas.frontRequested = color;
    canvas.front = apply(color, canvas.blendPremultiplied);
}

void apply_back_colour(Canvas& canvas) {
    canvas.backApplied = canvas.backRequested;
    canvas.back = apply(canvas.backRequested, canvas.blendPremultiplied);
}

void release_canvas_pixels(Canvas& canvas) {
    canvas.pixels = nullptr;
    canvas.ownPixels.reset();
}

void write_canvas_boxes(Canvas& canvas) {
    if (canvas.boxes == nullptr) return;
    for (const CanvasBox& box : *canvas.boxes) write_solid(canvas, box.rect, box.colour);
    canvas.boxes->clear();
}

void touch_canvas(Canvas& canvas, int x, int y, int width, int height) {
    touch(canvas, {x, y, x + width, y + height});
}

void use_full_screen_round_trip(bool on) {
    fullRoundTrip = on;
}

Canvas* screen_canvas() {
    if (fullRoundTrip) return full_screen_canvas();
    if (!screen_is_open()) return nullptr;
    const int width = screen_width(), height = screen_height();
    if (width <= 0 || height <= 0) return nullptr;
    uint8_t* pixels = nullptr;
    CanvasRows* held = nullptr;
    CanvasBoxes* boxes = nullptr;
    if (!lend_screen_canvas_memory(width, height, &pixels, &held, &boxes)) return nullptr;
    Canvas* canvas =
        make_canvas(width, height, width * 4, SCREEN_CANVAS_FORMAT, commit_screen, false, pixels);
    if (canvas == nullptr) return nullptr;
    canvas->readOnDemand = true;
    canvas->held = held;
    canvas->boxes = boxes;
    canvas->fillOnly = screen_holds_only_clear_colour(&canvas->fillColour);
    make_current(canvas);
    return canvas;
}

Canvas* full_screen_canvas() {
    if (!screen_is_open()) return nullptr;
    const int width = screen_width(), height = screen_height();
    if (width <= 0 || height <= 0) return nullptr;
    Canvas* canvas =
        make_canvas(width, height, width * 4, SCREEN_CANVAS_FORMAT, commit_full_screen, false);
    if (canvas == nullptr) return nullptr;
    const Screen& screen = screen_state();
    if (!gl_read_frame(screen.bufferX, screen.bufferY, width, height, canvas->pixels,
                       GlPixels{4, 1})) {
        delete canvas;
        return nullptr;
    }
    make_current(canvas);
    return canvas;
}

Canvas* sprite_canvas(ObjectId id) {
    const Sprite* sprite = find_sprite(id);
    if (sprite == nullptr) return nullptr;
    const int pitch = (sprite->width * 3 + 3) & ~3;
    Canvas* canvas = make_canvas(sprite->width, sprite->height, pitch,
                                 CANVAS_RGB | CANVAS_BOTTOM_UP, commit_sprite, false);
    if (canvas == nullptr) return nullptr;
    if (!gl_read_texture(sprite->texture, sprite->width, sprite->height, canvas->pixels,
                         GlPixels{3, 4})) {
        delete canvas;
        return nullptr;
    }
    canvas->sourceSprite = id;
    make_current(canvas);
    return canvas;
}

Canvas* memory_canvas(int width, int height, int format) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
    format = CANVAS_RGB | (format & CANVAS_BOTTOM_UP);
    Canvas* canvas = make_canvas(width, height, width * 3, format, commit_memory, true);
    if (canvas != nullptr) make_current(canvas);
    return canvas;
}

int begin_drawing(Canvas* canvas) {
    if (canvas == nullptr) return 0;
    if (canvas != current || !canvas->pixels) {
        if (canvas == current) {
            canvas->commit(*canvas, false);
            destroy(canvas);
        }
        return 0;
    }
    if (canvas->text == nullptr) canvas->text = create_text_state(*canvas);
    return 1;
}

void end_drawing() {
    if (current == nullptr) return;
    Canvas* canvas = std::exchange(current, nullptr);
    if (canvas->text != nullptr) {
        destroy_text_state(canvas->text);
        canvas->text = nullptr;
    }
    canvas->commit(*canvas, true);
    delete canvas;
}

Canvas* current_canvas() {
    return current;
}

void fill_box(int x, int y, int width, int height, uint32_t color) {
    if (current == nullptr) return;
    Canvas& c = *current;
    take_front(c, color);
    // Edges in 64 bits, so that no size overflows; then limited to just outside the canvas.
    int64_t left = x, top = y, w = width, h = height;
    if (w < 0) {
        left += w;
        w = -w;
    }
    if (h < 0) {
        top += h;
        h = -h;
    }
    if (w == 0 || h == 0) return;
    auto limit = [](int64_t v, int size) {
        return static_cast<int>(std::clamp<int64_t>(v, -1, size));
    };
    const int x1 = limit(left, c.width), x2 = limit(left + w - 1, c.width);
    const int y1 = limit(top, c.height), y2 = limit(top + h - 1, c.height);
    if ((c.mode & DRAW_OUTLINE) != 0) {
        row_run(c, x1, x2, y1);
        if (y2 != y1) row_run(c, x1, x2, y2);
        if (y2 - y1 >= 2) {
            column_run(c, x1, y1 + 1, y2 - 1);
            if (x2 != x1) column_run(c, x2, y1 + 1, y2 - 1);
        }
        return;
    }
    // Overwriting a box needs nothing of what was under it.
    const bool overwrites =
        (c.mode & (DRAW_ALPHA_ONLY | DRAW_XOR | DRAW_BLEND | DRAW_BLEND_2)) == 0;
    const CanvasRect box{std::max(x1, 0), std::max(y1, 0), std::min(x2, c.width - 1) + 1,
                         std::min(y2, c.height - 1) + 1};
    touch(c, box, overwrites);
    if (overwrites && c.boxes != nullptr && !rect_is_empty(box)) {
        // Recorded, not written: the write-back draws it as one colour.
        const uint8_t bytes[4] = {static_cast<uint8_t>(c.front.r), static_cast<uint8_t>(c.front.g),
                                  static_cast<uint8_t>(c.front.b), 255};
        uint32_t colour;
        std::memcpy(&colour, bytes, 4);
        try {
            c.boxes->push_back({box, colour});
            return;
        } catch (const std::bad_alloc&) {
            // No room to record it: its pixels are written below.
        }
    }
    for (int row = std::max(y1, 0); row <= std::min(y2, c.height - 1); ++row)
        row_run(c, x1, x2, row, true);
}

void draw_line(int x1, int y1, int x2, int y2, uint32_t color) {
    if (current == nullptr) return;
    Canvas& c = *current;
    take_front(c, color);
    if (y1 == y2) {
        row_run(c, std::min(x1, x2), std::max(x1, x2), y1);
        return;
    }
    if (x1 == x2) {
        column_run(c, x1, std::min(y1, y2), std::max(y1, y2));
        return;
    }
    if (!clip_axis(x1, y1, x2, y2, c.width - 1)) return;
    if (!clip_axis(y1, x1, y2, x2, c.height - 1)) return;

    touch(c, {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1});
    const int dx = x2 - x1, dy = y2 - y1;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    // Start at the end with the smaller major coordinate.
    if ((xMajor && x2 < x1) || (!xMajor && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int major = xMajor ? std::abs(dx) : std::abs(dy);
    const int minor = xMajor ? std::abs(dy) : std::abs(dx);
    const int minorStep = xMajor ? (y2 > y1 ? 1 : -1) : (x2 > x1 ? 1 : -1);
    int x = x1, y = y1;
    int e = 2 * minor - major;
    put(c, pixel_address(c, x, y), c.front);
    for (int i = 0; i < major; ++i) {
        if (e < 0) {
            e += 2 * minor;
        } else {
            (xMajor ? y : x) += minorStep;
            e += 2 * minor - 2 * major;
        }
        (xMajor ? x : y) += 1;
        put(c, pixel_address(c, x, y), c.front);
    }
}

void set_pixel(int x, int y, uint32_t color) {
    if (current == nullptr) return;
    Canvas& c = *current;
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    touch(c, {x, y, x + 1, y + 1});
    put(c, pixel_address(c, x, y), apply(color, c.blendPremultiplied));
}

uint32_t get_pixel(int x, int y) {
    if (current == nullptr) return 0;
    Canvas& c = *current;
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return 0;
    touch(c, {x, y, x + 1, y + 1});
    const uint8_t* p = pixel_address(c, x, y);
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16;
}

void set_draw_mode(int mode) {
    if (current == nullptr) return;
    current->mode = mode;
    reapply_colours(*current);
}

uint8_t* canvas_pixels() {
    if (current == nullptr) return nullptr;
    // Whoever takes the whole buffer may read and write any of it.
    touch(*current, {0, 0, current->width, current->height});
    return current->pixels;
}
int canvas_pitch() {
    return current != nullptr ? current->pitch : 0;
}
int canvas_format() {
    return current != nullptr ? current->format : 0;
}
