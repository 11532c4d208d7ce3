#include "display/screen_write_back.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "display/screen.h"
#include "platform/gl_draw.h"

namespace {

// A texture for writing pixels back onto the frame, and the size of its storage.
struct WriteBackTexture {
    uint32_t texture = 0;
    int width = 0, height = 0;
};

// Where a rectangle's lowest row starts in a texture.
struct Place {
    int x, y;
};

// Passes of one frame take turns between two textures: an upload into a texture that the
// frame's queued drawing still reads would make the driver finish that drawing first, in the
// middle of the frame. So a second pass (the centre message over the sprites) writes into the
// other one. Each texture holds only the rectangles of its pass, packed in rows of shelves,
// and grows to what its passes need rather than to the screen's size.
//
// The screen canvases' pixels and runs live here too, kept from one canvas to the next: a
// pass makes no room for them, and the pages of the screen it never draws on stay untouched.
struct WriteBackContext {
    WriteBackTexture textures[2];
    int passesThisFrame = 0;  // canvas passes written back since the last present
    std::unique_ptr<uint8_t[]> pixels;
    int width = 0, height = 0;
    CanvasRows held;
    // A canvas has them now; the screen closed meanwhile: they go when it is written back.
    bool lent = false, freeOnReturn = false;
    // The rectangles of a commit and where each lies in the texture, kept for their room.
    std::vector<CanvasRect> rects;
    std::vector<Place> places;
    std::vector<size_t> open, stillOpen;
};
WriteBackContext writeBack;

// The texture of this pass, of at least width x height texels, kept until the screen closes;
// texture 0 when none can be made.
WriteBackTexture pass_texture(int width, int height) {
    if (!screen_is_open() || width <= 0 || height <= 0) return {};
    WriteBackTexture& w = writeBack.textures[writeBack.passesThisFrame % 2];
    if (w.texture == 0 || width > w.width || height > w.height) {
        // Grown, never shrunk: a new storage, so drawing still queued keeps reading the old.
        if (w.texture == 0) w.texture = gl_new_texture();
        if (w.texture == 0) return {};
        const int newWidth = std::max(width, w.width), newHeight = std::max(height, w.height);
        if (!gl_allocate_texture(w.texture, newWidth, newHeight)) {
            gl_delete_texture(w.texture);
            w = WriteBackTexture{};
            return {};
        }
        w.width = newWidth;
        w.height = newHeight;
    }
    ++writeBack.passesThisFrame;
    return w;
}

// Puts the canvas rectangle t into the texture at place. The canvas keeps R, G, B and a fourth
// byte per pixel, rows bottom first: the texture takes its rows as they are. False when it
// could not.
bool upload(const Canvas& canvas, uint32_t texture, const CanvasRect& t, Place place) {
    // The rectangle's lowest row is its first in memory.
    const uint8_t* first = canvas.pixels + static_cast<ptrdiff_t>(t.x0) * 4 +
                           static_cast<ptrdiff_t>(canvas.height - t.y1) * canvas.pitch;
    return gl_update_texture(texture, place.x, place.y, t.x1 - t.x0, t.y1 - t.y0, first,
                             canvas.pitch / 4);
}

// Draws the canvas rectangle t (top-left origin) from the texture that holds it at place,
// unblended: corners and texels in GL's coordinates, bottom-left origin.
void draw_rect(const WriteBackTexture& texture, int canvasHeight, const CanvasRect& t,
               Place place) {
    const float x0 = static_cast<float>(t.x0), x1 = static_cast<float>(t.x1);
    const float y0 = static_cast<float>(canvasHeight - t.y1);
    const float y1 = static_cast<float>(canvasHeight - t.y0);
    const float quad[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float s0 = static_cast<float>(place.x), s1 = s0 + (x1 - x0);
    const float t0 = static_cast<float>(place.y), t1 = t0 + (y1 - y0);
    const float texels[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
    gl_draw_quad(texture.texture, texture.width, texture.height, quad, texels, 1.0f, false);
}

// The runs the canvas holds as rectangles: a run goes on from the row above when that row has
// the same run, else it starts one. Rectangles come top first, left to right.
void find_rectangles(const CanvasRows& rows, std::vector<CanvasRect>& rects) {
    std::vector<size_t>& open = writeBack.open;
    std::vector<size_t>& stillOpen = writeBack.stillOpen;
    rects.clear();
    open.clear();
    for (size_t y = 0; y < rows.size(); ++y) {
        const int row = static_cast<int>(y);
        stillOpen.clear();
        size_t i = 0;
        for (const CanvasSpan& s : rows[y]) {
            while (i < open.size() && rects[open[i]].x0 < s.x0) ++i;
            if (i < open.size() && rects[open[i]].x0 == s.x0 && rects[open[i]].x1 == s.x1) {
                rects[open[i]].y1 = row + 1;
                stillOpen.push_back(open[i++]);
            } else {
                rects.push_back({s.x0, row, s.x1, row + 1});
                stillOpen.push_back(rects.size() - 1);
            }
        }
        open.swap(stillOpen);
    }
}

// Places the rectangles side by side on shelves at most width texels wide, each shelf as tall
// as its tallest; *used is the width and height they take.
void pack(const std::vector<CanvasRect>& rects, int width, std::vector<Place>& places,
          CanvasRect* used) {
    places.clear();
    int x = 0, y = 0, shelf = 0, widest = 0;
    for (const CanvasRect& r : rects) {
        const int w = r.x1 - r.x0, h = r.y1 - r.y0;
        if (x > 0 && x + w > width) {
            y += shelf;
            x = shelf = 0;
        }
        places.push_back({x, y});
        x += w;
        widest = std::max(widest, x);
        shelf = std::max(shelf, h);
    }
    *used = {0, 0, widest, y + shelf};
}

}  // namespace

bool lend_screen_canvas_memory(int width, int height, uint8_t** pixels, CanvasRows** held) {
    WriteBackContext& w = writeBack;
    if (width <= 0 || height <= 0) return false;
    if (!w.pixels || w.width != width || w.height != height) {
        w.pixels.reset();
        w.width = w.height = 0;
        // Left as it comes: a canvas only ever shows what it copied in or drew.
        w.pixels.reset(new (std::nothrow)
                           uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height) * 4]);
        if (!w.pixels) return false;
        try {
            w.held.assign(static_cast<size_t>(height), {});
        } catch (const std::bad_alloc&) {
            w.pixels.reset();
            return false;
        }
        w.width = width;
        w.height = height;
    } else {
        for (std::vector<CanvasSpan>& row : w.held) row.clear();
    }
    *pixels = w.pixels.get();
    *held = &w.held;
    w.lent = true;
    w.freeOnReturn = false;
    return true;
}

namespace {

// The canvas gives its pixels and runs back; they go now when the screen closed while it had
// them.
void take_back(Canvas& canvas) {
    release_canvas_pixels(canvas);
    canvas.held = nullptr;
    WriteBackContext& w = writeBack;
    if (w.freeOnReturn) {
        w.pixels.reset();
        w.held = CanvasRows{};
        w.width = w.height = 0;
    }
    w.lent = w.freeOnReturn = false;
}

}  // namespace

void commit_screen(Canvas& canvas, bool keep) {
    WriteBackTexture texture{};
    size_t uploaded = 0;
    std::vector<CanvasRect>& rects = writeBack.rects;
    std::vector<Place>& places = writeBack.places;
    if (keep && canvas.held != nullptr) {
        try {
            find_rectangles(*canvas.held, rects);
            CanvasRect used{};
            pack(rects, canvas.width, places, &used);
            if (!rects.empty()) texture = pass_texture(used.x1, used.y1);
        } catch (const std::bad_alloc&) {
            texture = WriteBackTexture{};
        }
    }
    // Every rectangle goes into the texture before any is drawn: changing a texture that a
    // queued draw still reads would make the driver wait for that draw.
    while (texture.texture != 0 && uploaded < rects.size() &&
           upload(canvas, texture.texture, rects[uploaded], places[uploaded]))
        ++uploaded;
    for (size_t i = 0; i < uploaded; ++i) draw_rect(texture, canvas.height, rects[i], places[i]);
    if (uploaded > 0) note_screen_drawn();
    take_back(canvas);
}

void commit_full_screen(Canvas& canvas, bool keep) {
    if (keep && screen_is_open()) {
        const WriteBackTexture texture{gl_new_texture(), canvas.width, canvas.height};
        if (texture.texture != 0) {
            const CanvasRect whole{0, 0, canvas.width, canvas.height};
            if (gl_allocate_texture(texture.texture, canvas.width, canvas.height) &&
                upload(canvas, texture.texture, whole, Place{0, 0}))
                draw_rect(texture, canvas.height, whole, Place{0, 0});
            gl_delete_texture(texture.texture);
            note_screen_drawn();
        }
    }
    release_canvas_pixels(canvas);
}

void write_back_frame_presented() {
    writeBack.passesThisFrame = 0;
}

void release_write_back() {
    WriteBackContext& w = writeBack;
    for (WriteBackTexture& t : w.textures) {
        gl_delete_texture(t.texture);
        t = WriteBackTexture{};
    }
    w.passesThisFrame = 0;
    // A canvas still drawing keeps what it was lent until it is written back.
    if (w.lent) {
        w.freeOnReturn = true;
        return;
    }
    writeBack = WriteBackContext{};
}
