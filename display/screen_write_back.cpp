#include "display/screen_write_back.h"

#include <algorithm>
#include <cstring>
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

// A rectangle of the canvas to write back: its pixels, uploaded as they are, or, where all of
// them have one colour, that colour, drawn from a single texel. A run of one row is the same.
struct Block {
    CanvasRect rect;
    bool solid;
    uint32_t colour;  // the pixel's four bytes as they lie in memory, the fourth opaque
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
    CanvasBoxes boxes;
    // A canvas has them now; the screen closed meanwhile: they go when it is written back.
    bool lent = false, freeOnReturn = false;
    // The rectangles of a commit, where each lies in the texture and the colours of the solid
    // ones, kept for their room.
    std::vector<Block> blocks, pieces;
    std::vector<Place> places;
    std::vector<uint32_t> colours;
    std::vector<uint32_t> staging;  // the texels of a commit, as they go into the texture
    std::vector<size_t> open, stillOpen;
    // Of the scan of a commit's rows: the boxes by their top row, those across the row, their
    // spans in it, and the runs of this row and the one above outside them.
    std::vector<CanvasRect> boxesDown, across;
    std::vector<CanvasSpan> cuts, runsHere, runsAbove;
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

// Puts the blocks of pixels and the colours, laid out as pack placed them, into the used
// rectangle at the texture's corner in one upload, through the staging rows: one call instead
// of one for each of the frame's many small rectangles. False when it could not.
bool upload_blocks(const Canvas& canvas, uint32_t texture, const CanvasRect& used) {
    const std::vector<Block>& blocks = writeBack.blocks;
    const std::vector<Place>& places = writeBack.places;
    const std::vector<uint32_t>& colours = writeBack.colours;
    uint32_t* staging = writeBack.staging.data();
    const auto width = static_cast<size_t>(used.x1);
    // The colours' row is the top one.
    if (!colours.empty())
        std::memcpy(staging + static_cast<size_t>(used.y1 - 1) * width, colours.data(),
                    colours.size() * 4);
    for (size_t i = 0; i < blocks.size(); ++i) {
        const CanvasRect& t = blocks[i].rect;
        if (blocks[i].solid) continue;
        // The rectangle's lowest row is its first in memory, as in the texture.
        const uint8_t* from = canvas.pixels + static_cast<ptrdiff_t>(t.x0) * 4 +
                              static_cast<ptrdiff_t>(canvas.height - t.y1) * canvas.pitch;
        uint32_t* to =
            staging + static_cast<size_t>(places[i].y) * width + static_cast<size_t>(places[i].x);
        for (int row = t.y0; row < t.y1; ++row, from += canvas.pitch, to += width)
            std::memcpy(to, from, static_cast<size_t>(t.x1 - t.x0) * 4);
    }
    return gl_update_texture(texture, 0, 0, used.x1, used.y1,
                             reinterpret_cast<const uint8_t*>(staging), used.x1);
}

// Draws the canvas rectangle t (top-left origin) from the texture that holds it at place,
// unblended: corners and texels in GL's coordinates, bottom-left origin. A solid rectangle
// takes every pixel from the middle of the one texel at place.
void draw_rect(const WriteBackTexture& texture, int canvasHeight, const CanvasRect& t, Place place,
               bool solid) {
    const float x0 = static_cast<float>(t.x0), x1 = static_cast<float>(t.x1);
    const float y0 = static_cast<float>(canvasHeight - t.y1);
    const float y1 = static_cast<float>(canvasHeight - t.y0);
    const float quad[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    float s0 = static_cast<float>(place.x), s1 = s0 + (x1 - x0);
    float t0 = static_cast<float>(place.y), t1 = t0 + (y1 - y0);
    if (solid) {
        s0 = s1 = s0 + 0.5f;
        t0 = t1 = t0 + 0.5f;
    }
    const float texels[8] = {s0, t0, s1, t0, s1, t1, s0, t1};
    gl_draw_quad(texture.texture, texture.width, texture.height, quad, texels, 1.0f, false);
}

// Pixels of one colour in a row of at least this many are written back as a solid piece.
constexpr int SOLID_RUN = 8;

// Bytes as a pixel's four lie in memory: the colour bytes, and the fourth.
uint32_t pixel_word(const uint8_t bytes[4]) {
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    return word;
}

// The pieces of the run s of canvas row y (top-left origin), left to right: stretches of
// SOLID_RUN or more pixels of one colour are solid, what lies between them is pixels. Solid
// stretches of the colour sky (the frame's own under the canvas; skyKnown) are left out: the
// frame shows them already.
void row_pieces(const Canvas& canvas, int y, const CanvasSpan& s, bool skyKnown, uint32_t sky,
                std::vector<Block>& pieces) {
    static const uint8_t colourBytes[4] = {255, 255, 255, 0}, opaqueByte[4] = {0, 0, 0, 255};
    const uint32_t colourMask = pixel_word(colourBytes), opaque = pixel_word(opaqueByte);
    const uint8_t* row =
        canvas.pixels + static_cast<ptrdiff_t>(canvas.height - 1 - y) * canvas.pitch;
    const auto colour_at = [&](int x) {
        uint32_t word;
        std::memcpy(&word, row + static_cast<ptrdiff_t>(x) * 4, 4);
        return word & colourMask;
    };
    int pending = -1;  // where the pixels not yet in a piece start
    for (int x = s.x0; x < s.x1;) {
        const uint32_t c = colour_at(x);
        int end = x + 1;
        while (end < s.x1 && colour_at(end) == c) ++end;
        if (end - x >= SOLID_RUN) {
            if (pending >= 0) pieces.push_back({{pending, y, x, y + 1}, false, 0});
            pending = -1;
            if (!skyKnown || c != (sky & colourMask))
                pieces.push_back({{x, y, end, y + 1}, true, c | opaque});
        } else if (pending < 0) {
            pending = x;
        }
        x = end;
    }
    if (pending >= 0) pieces.push_back({{pending, y, s.x1, y + 1}, false, 0});
}

// Whether canvas row y (top-left origin, y > 0), with the runs given, holds the same runs as
// the row above (runsAbove), with the same bytes in them: then it cuts into the same pieces.
bool same_as_row_above(const Canvas& canvas, const std::vector<CanvasSpan>& runs,
                       const std::vector<CanvasSpan>& runsAbove, int y) {
    if (runs != runsAbove) return false;
    // Rows lie bottom first: the row above is the next one in memory.
    const uint8_t* row =
        canvas.pixels + static_cast<ptrdiff_t>(canvas.height - 1 - y) * canvas.pitch;
    const uint8_t* above = row + canvas.pitch;
    for (const CanvasSpan& s : runs) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(s.x0) * 4;
        if (std::memcmp(row + at, above + at, static_cast<size_t>(s.x1 - s.x0) * 4) != 0)
            return false;
    }
    return true;
}

// The parts of the runs outside the cuts (both sorted, apart), into out.
void runs_outside(const std::vector<CanvasSpan>& runs, const std::vector<CanvasSpan>& cuts,
                  std::vector<CanvasSpan>& out) {
    out.clear();
    size_t c = 0;
    for (const CanvasSpan& s : runs) {
        while (c < cuts.size() && cuts[c].x1 <= s.x0) ++c;
        int x = s.x0;
        for (size_t k = c; x < s.x1; ++k) {
            if (k == cuts.size() || cuts[k].x0 >= s.x1) {
                out.push_back({x, s.x1});
                break;
            }
            if (cuts[k].x0 > x) out.push_back({x, cuts[k].x0});
            x = std::max(x, cuts[k].x1);
        }
    }
}

// The runs the canvas holds as blocks. Its unwritten boxes are solid blocks as they are (none
// of the sky's colour where the frame shows it already). Outside them, each row's runs cut
// into pieces, and a piece goes on from the row above when that row has the same piece (the
// same place, kind and colour), else it starts a block: those come top first, left to right.
void find_blocks(const Canvas& canvas, std::vector<Block>& blocks) {
    const CanvasRows& rows = *canvas.held;
    std::vector<size_t>& open = writeBack.open;
    std::vector<size_t>& stillOpen = writeBack.stillOpen;
    std::vector<Block>& pieces = writeBack.pieces;
    const bool skyKnown = canvas.fillOnly;
    const uint8_t skyBytes[4] = {static_cast<uint8_t>(canvas.fillColour),
                                 static_cast<uint8_t>(canvas.fillColour >> 8),
                                 static_cast<uint8_t>(canvas.fillColour >> 16), 255};
    const uint32_t sky = pixel_word(skyBytes);
    blocks.clear();
    open.clear();
    std::vector<CanvasRect>& boxesDown = writeBack.boxesDown;
    std::vector<CanvasRect>& across = writeBack.across;
    std::vector<CanvasSpan>& cuts = writeBack.cuts;
    std::vector<CanvasSpan>& here = writeBack.runsHere;
    std::vector<CanvasSpan>& above = writeBack.runsAbove;
    boxesDown.clear();
    across.clear();
    cuts.clear();
    above.clear();
    if (canvas.boxes != nullptr) {
        for (const CanvasBox& box : *canvas.boxes) {
            if (!skyKnown || box.colour != sky) blocks.push_back({box.rect, true, box.colour});
            boxesDown.push_back(box.rect);
        }
    }
    std::sort(boxesDown.begin(), boxesDown.end(),
              [](const CanvasRect& a, const CanvasRect& b) { return a.y0 < b.y0; });
    size_t nextBox = 0;
    for (size_t y = 0; y < rows.size(); ++y) {
        const int row = static_cast<int>(y);
        // The boxes across this row, and their spans in it.
        const size_t acrossBefore = across.size();
        std::erase_if(across, [row](const CanvasRect& r) { return r.y1 <= row; });
        bool changed = across.size() != acrossBefore;
        for (; nextBox < boxesDown.size() && boxesDown[nextBox].y0 <= row; ++nextBox) {
            across.push_back(boxesDown[nextBox]);
            changed = true;
        }
        if (changed) {
            cuts.clear();
            for (const CanvasRect& r : across) cuts.push_back({r.x0, r.x1});
            std::sort(cuts.begin(), cuts.end(),
                      [](const CanvasSpan& a, const CanvasSpan& b) { return a.x0 < b.x0; });
        }
        runs_outside(rows[y], cuts, here);
        if (y > 0 && same_as_row_above(canvas, here, above, row)) {
            // The same pieces as the row above: each goes on with its block.
            for (const size_t b : open) blocks[b].rect.y1 = row + 1;
            here.swap(above);
            continue;
        }
        here.swap(above);
        pieces.clear();
        for (const CanvasSpan& s : above) row_pieces(canvas, row, s, skyKnown, sky, pieces);
        stillOpen.clear();
        size_t i = 0;
        for (const Block& p : pieces) {
            while (i < open.size() && blocks[open[i]].rect.x0 < p.rect.x0) ++i;
            Block* upper = i < open.size() ? &blocks[open[i]] : nullptr;
            if (upper != nullptr && upper->rect.x0 == p.rect.x0 && upper->rect.x1 == p.rect.x1 &&
                upper->solid == p.solid && upper->colour == p.colour) {
                upper->rect.y1 = row + 1;
                stillOpen.push_back(open[i++]);
            } else {
                blocks.push_back(p);
                stillOpen.push_back(blocks.size() - 1);
            }
        }
        open.swap(stillOpen);
    }
}

// Places the blocks of pixels side by side on shelves at most width texels wide, each shelf as
// tall as its tallest, and the colours of the solid ones in a row of texels above them
// (colours, one texel each, at most width of them: a solid block past that many colours is
// written back as pixels); *used is the width and height they take.
void pack(std::vector<Block>& blocks, int width, std::vector<Place>& places,
          std::vector<uint32_t>& colours, CanvasRect* used) {
    colours.clear();
    for (Block& b : blocks) {
        if (!b.solid) continue;
        const auto found = std::find(colours.begin(), colours.end(), b.colour);
        if (found == colours.end() && colours.size() >= static_cast<size_t>(width))
            b.solid = false;
        else if (found == colours.end())
            colours.push_back(b.colour);
    }
    places.clear();
    int x = 0, y = 0, shelf = 0, widest = 0;
    for (const Block& b : blocks) {
        if (b.solid) {
            places.push_back({0, 0});  // placed below, once the shelves' height is known
            continue;
        }
        const int w = b.rect.x1 - b.rect.x0, h = b.rect.y1 - b.rect.y0;
        if (x > 0 && x + w > width) {
            y += shelf;
            x = shelf = 0;
        }
        places.push_back({x, y});
        x += w;
        widest = std::max(widest, x);
        shelf = std::max(shelf, h);
    }
    const int colourRow = y + shelf;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (!blocks[i].solid) continue;
        const auto at = std::find(colours.begin(), colours.end(), blocks[i].colour);
        places[i] = {static_cast<int>(at - colours.begin()), colourRow};
    }
    widest = std::max(widest, static_cast<int>(colours.size()));
    *used = {0, 0, widest, colourRow + (colours.empty() ? 0 : 1)};
}

}  // namespace

bool lend_screen_canvas_memory(int width, int height, uint8_t** pixels, CanvasRows** held,
                               CanvasBoxes** boxes) {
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
    w.boxes.clear();
    *pixels = w.pixels.get();
    *held = &w.held;
    *boxes = &w.boxes;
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
    canvas.boxes = nullptr;
    WriteBackContext& w = writeBack;
    if (w.freeOnReturn) {
        w.pixels.reset();
        w.held = CanvasRows{};
        w.boxes = CanvasBoxes{};
        w.width = w.height = 0;
    }
    w.lent = w.freeOnReturn = false;
}

}  // namespace

void commit_screen(Canvas& canvas, bool keep) {
    WriteBackTexture texture{};
    std::vector<Block>& blocks = writeBack.blocks;
    std::vector<Place>& places = writeBack.places;
    std::vector<uint32_t>& colours = writeBack.colours;
    blocks.clear();
    CanvasRect used{};
    if (keep && canvas.held != nullptr) {
        // Each box's colour takes a texel of the colours' row, at most one row of the texture:
        // past that many boxes, their pixels are written and scanned like the rest.
        if (canvas.boxes != nullptr && canvas.boxes->size() > static_cast<size_t>(canvas.width))
            write_canvas_boxes(canvas);
        try {
            find_blocks(canvas, blocks);
            pack(blocks, canvas.width, places, colours, &used);
            if (!blocks.empty()) texture = pass_texture(used.x1, used.y1);
        } catch (const std::bad_alloc&) {
            texture = WriteBackTexture{};
        }
    }
    try {
        writeBack.staging.resize(static_cast<size_t>(used.x1) * static_cast<size_t>(used.y1));
    } catch (const std::bad_alloc&) {
        texture = WriteBackTexture{};
    }
    // Every rectangle and colour goes into the texture before any is drawn: changing a texture
    // that a queued draw still reads would make the driver wait for that draw.
    const bool uploaded = texture.texture != 0 && upload_blocks(canvas, texture.texture, used);
    if (uploaded) {
        for (size_t i = 0; i < blocks.size(); ++i)
            draw_rect(texture, canvas.height, blocks[i].rect, places[i], blocks[i].solid);
        if (!blocks.empty()) note_screen_drawn();
    }
    take_back(canvas);
}

void commit_full_screen(Canvas& canvas, bool keep) {
    if (keep && screen_is_open()) {
        const WriteBackTexture texture{gl_new_texture(), canvas.width, canvas.height};
        if (texture.texture != 0) {
            const CanvasRect whole{0, 0, canvas.width, canvas.height};
            if (gl_allocate_texture(texture.texture, canvas.width, canvas.height) &&
                upload(canvas, texture.texture, whole, Place{0, 0}))
                draw_rect(texture, canvas.height, whole, Place{0, 0}, false);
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
