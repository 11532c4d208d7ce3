#include "display/screen_write_back.h"

#include <algorithm>
#include <vector>

#include "display/screen.h"
#include "platform/gl_draw.h"

namespace {

// A texture for writing pixels back onto the frame, and the size of its storage.
struct WriteBackTexture {
    uint32_t texture = 0;
    int width = 0, height = 0;
};

// Passes of one frame take turns between two textures: an upload into a texture that the
// frame's queued drawing still reads would make the driver finish that drawing first, in the
// middle of the frame. So a second pass (the centre message over the sprites) writes into the
// other one, which grows to what such passes need rather than to the screen's size.
struct WriteBackContext {
    WriteBackTexture textures[2];
    int passesThisFrame = 0;  // canvas passes written back since the last present
};
WriteBackContext writeBack;

// The texture of this pass, of at least width x height texels, kept until the screen closes;
// 0 when none can be made.
uint32_t pass_texture(int width, int height) {
    if (!screen_is_open() || width <= 0 || height <= 0) return 0;
    WriteBackTexture& w = writeBack.textures[writeBack.passesThisFrame % 2];
    if (w.texture == 0 || width > w.width || height > w.height) {
        // Grown, never shrunk: a new storage, so drawing still queued keeps reading the old.
        if (w.texture == 0) w.texture = gl_new_texture();
        if (w.texture == 0) return 0;
        const int newWidth = std::max(width, w.width), newHeight = std::max(height, w.height);
        if (!gl_allocate_texture(w.texture, newWidth, newHeight)) {
            gl_delete_texture(w.texture);
            w = WriteBackTexture{};
            return 0;
        }
        w.width = newWidth;
        w.height = newHeight;
    }
    ++writeBack.passesThisFrame;
    return w.texture;
}

// Puts one rectangle of the canvas into the texture, whose texel (0, 0) stands for the canvas
// pixel at the bottom left of area. The canvas keeps R, G, B and a fourth byte per pixel, rows
// bottom first: the texture takes its rows as they are. False when it could not.
bool upload(const Canvas& canvas, uint32_t texture, const CanvasRect& area, const CanvasRect& t) {
    const int width = t.x1 - t.x0, height = t.y1 - t.y0;
    // The rectangle's lowest row is its first in memory.
    const uint8_t* first = canvas.pixels.get() + static_cast<ptrdiff_t>(t.x0) * 4 +
                           static_cast<ptrdiff_t>(canvas.height - t.y1) * canvas.pitch;
    return gl_update_texture(texture, t.x0 - area.x0, area.y1 - t.y1, width, height, first,
                             canvas.pitch / 4);
}

// Draws the canvas rectangle t (top-left origin) from the texture that holds the canvas's area
// with its texel (0, 0) at the area's bottom left, unblended: in GL's coordinates, bottom-left
// origin, both the corners and the texels.
void draw_rect(uint32_t texture, int canvasHeight, const CanvasRect& area, const CanvasRect& t) {
    const float x0 = static_cast<float>(t.x0), x1 = static_cast<float>(t.x1);
    const float y0 = static_cast<float>(canvasHeight - t.y1);
    const float y1 = static_cast<float>(canvasHeight - t.y0);
    const float quad[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float left = static_cast<float>(area.x0);
    const float bottom = static_cast<float>(canvasHeight - area.y1);
    const float s0 = x0 - left, s1 = x1 - left, t0 = y0 - bottom, t1 = y1 - bottom;
    const float texels[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
    gl_draw_quad(texture, quad, texels, 1.0f, false);
}

}  // namespace

void commit_screen(Canvas& canvas, bool keep) {
    // The merged rectangles, kept in the front of the band list (never more than there were),
    // and the area they lie in, which the texture holds.
    std::vector<CanvasRect>& bands = canvas.touched;
    size_t count = 0;
    CanvasRect area{};
    for (size_t band = 0; keep && band < bands.size(); ++band) {
        const CanvasRect t = bands[band];
        if (rect_is_empty(t)) continue;
        CanvasRect* last = count > 0 ? &bands[count - 1] : nullptr;
        if (last != nullptr && t.x0 == last->x0 && t.x1 == last->x1 && t.y0 == last->y1) {
            last->y1 = t.y1;
        } else {
            bands[count++] = t;
        }
        area = joined_rect(area, t);
    }
    const uint32_t texture = count > 0 ? pass_texture(area.x1 - area.x0, area.y1 - area.y0) : 0;
    // Every rectangle goes into the texture before any is drawn: changing a texture that a
    // queued draw still reads would make the driver wait for that draw.
    size_t uploaded = 0;
    while (texture != 0 && uploaded < count && upload(canvas, texture, area, bands[uploaded]))
        ++uploaded;
    for (size_t i = 0; i < uploaded; ++i) draw_rect(texture, canvas.height, area, bands[i]);
    if (uploaded > 0) note_screen_drawn();
    canvas.pixels.reset();
}

void commit_full_screen(Canvas& canvas, bool keep) {
    if (keep && screen_is_open()) {
        const uint32_t texture = gl_new_texture();
        if (texture != 0) {
            const CanvasRect whole{0, 0, canvas.width, canvas.height};
            if (gl_allocate_texture(texture, canvas.width, canvas.height) &&
                upload(canvas, texture, whole, whole))
                draw_rect(texture, canvas.height, whole, whole);
            gl_delete_texture(texture);
            note_screen_drawn();
        }
    }
    canvas.pixels.reset();
}

void write_back_frame_presented() {
    writeBack.passesThisFrame = 0;
}

void release_write_back() {
    for (WriteBackTexture& w : writeBack.textures) gl_delete_texture(w.texture);
    writeBack = WriteBackContext{};
}
