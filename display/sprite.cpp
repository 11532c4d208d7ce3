#include "display/sprite.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <vector>

#include "display/image_codec.h"
#include "display/screen.h"
#include "platform/gl_draw.h"

namespace {

ObjectTable* spriteTable = nullptr;
uint32_t defaultTransparentColor = 0;

constexpr GlPixels RGBA_ROWS{4, 1};
constexpr int MAX_SIDE = 32767;  // the record keeps sizes in 16 bits

using Pixels = std::vector<uint8_t>;

// A zero-filled buffer, or an empty one when memory runs out.
Pixels make_buffer(size_t bytes) {
    try {
        return Pixels(bytes, 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

bool size_fits(int width, int height) {
    const int limit = std::min(gl_max_texture_size(), MAX_SIDE);
    return width > 0 && height > 0 && width <= limit && height <= limit;
}

// Takes the texture of a live numbered sprite out of its slot so that the create that follows
// can reuse the name; the slot is left empty. Returns 0 for handles and empty numbers.
uint32_t take_texture(ObjectId id) {
    if (id < 0 || id >= table_capacity(spriteTable)) return 0;
    Sprite* old = lookup_as<Sprite>(spriteTable, id);
    if (old == nullptr) return 0;
    const uint32_t texture = old->texture;
    release(spriteTable, id);
    return texture;
}

// The second half of every create: upload the RGBA pixels to a texture (the number's earlier
// texture name when there was one) and fill the record. Every sprite is drawn with its nearest
// texels (gl_draw.h), however it was made, so that no key-coloured texel bleeds into a scaled
// or rotated draw. Returns the create's result.
int finish_create(ObjectId id, uint32_t keptTexture, int width, int height, int depth, int mode,
                  const uint8_t* rgba) {
    ObjectId handle = 0;
    Sprite* sprite = obtain_as<Sprite>(spriteTable, id, &handle);
    uint32_t texture = keptTexture != 0 ? keptTexture : (sprite != nullptr ? gl_new_texture() : 0);
    if (sprite == nullptr || texture == 0 ||
        !gl_upload_texture(texture, width, height, rgba, RGBA_ROWS)) {
        gl_delete_texture(texture);
        if (sprite != nullptr) release(spriteTable, id == NEW_OBJECT ? handle : id);
        return 0;
    }
    sprite->texture = texture;
    sprite->width = static_cast<int16_t>(width);
    sprite->height = static_cast<int16_t>(height);
    sprite->depth = static_cast<int16_t>(depth);
    sprite->mode = static_cast<int16_t>(mode);
    return id == NEW_OBJECT ? handle : static_cast<int>(texture);
}

// Drops the number's earlier sprite, as every failing create does after its obtain.
int fail_create(ObjectId id, uint32_t keptTexture) {
    gl_delete_texture(keptTexture);
    if (id >= 0) free_sprite(id);
    return 0;
}

}  // namespace

int init_sprites() {
    if (spriteTable == nullptr) spriteTable = create_table(sizeof(Sprite), 64, free_sprite);
    return spriteTable != nullptr ? 1 : 0;
}

void key_pixels(uint8_t* rgba, size_t pixelCount, uint32_t key) {
    const uint8_t r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF;
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4)
        rgba[3] = (rgba[0] == r && rgba[1] == g && rgba[2] == b) ? 0 : 255;
}

int load_sprite(ObjectId id, const char* path, int mode) {
    if (spriteTable == nullptr || path == nullptr) return 0;
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return 0;
    // The whole file in one piece; a file that cannot be read is treated as empty data.
    const std::streamoff size = in.tellg();
    Pixels data = make_buffer(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    if (size <= 0 || data.empty() || !in.read(reinterpret_cast<char*>(data.data()), size))
        data.clear();
    return load_sprite_from_memory(id, data.data(), mode, data.size());
}

int load_sprite_from_memory(ObjectId id, const uint8_t* data, int mode, size_t length) {
    if (spriteTable == nullptr) return 0;
    const uint32_t kept = take_texture(id);
    if (open_image_data(data, length) == 0) return fail_create(id, kept);
    const int width = image_width(), height = image_height(), depth = image_depth();
    // Refuse what no texture can hold before any pixel buffer is made.
    if ((depth != 24 && depth != 32) || !size_fits(width, height)) {
        close_image();
        return fail_create(id, kept);
    }
    const size_t bpp = static_cast<size_t>(depth / 8);
    const size_t pitch = bpp * static_cast<size_t>(width);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    Pixels decoded = make_buffer(pitch * height);
    Pixels rgba = make_buffer(count * 4);
    if (decoded.empty() || rgba.empty()) {
        close_image();
        return fail_create(id, kept);
    }
    // An image that does not decode to its last row (a truncated or damaged file) is no sprite:
    // the rows that were never decoded would show as a black box.
    if (decode_image(decoded.data(), static_cast<int>(pitch), 0) == 0) return fail_create(id, kept);

    const bool ownAlpha = depth == 32 && (mode & SPRITE_OWN_ALPHA) != 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = decoded.data() + pitch * static_cast<size_t>(height - 1 - y);
        uint8_t* out = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, in += bpp, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = ownAlpha ? in[3] : 255;
        }
    }
    if (!ownAlpha) {
        key_pixels(rgba.data(), count, defaultTransparentColor);
        mode &= ~SPRITE_OWN_ALPHA;
    }
    return finish_create(id, kept, width, height, depth, mode, rgba.data());
}

int copy_sprite(ObjectId source, ObjectId id, int mode) {
    const Sprite* from = find_sprite(source);
    if (from == nullptr) return 0;
    const int width = from->width, height = from->height;
    if (mode == -1) mode = from->mode;
    // Read the pixels before the destination is obtained: copying onto the source's own
    // number then keeps the image.
    Pixels rgba = make_buffer(static_cast<size_t>(width) * height * 4);
    const bool read =
        !rgba.empty() && gl_read_texture(from->texture, width, height, rgba.data(), RGBA_ROWS);
    const uint32_t kept = take_texture(id);
    if (!read) return fail_create(id, kept);
    return finish_create(id, kept, width, height, 0, mode, rgba.data());
}

int grab_screen_sprite(ObjectId id, int x, int y, int width, int height) {
    if (spriteTable == nullptr || !screen_is_open()) return 0;
    const uint32_t kept = take_texture(id);
    if (!size_fits(width, height)) return fail_create(id, kept);
    const size_t count = static_cast<size_t>(width) * height;
    Pixels rgba = make_buffer(count * 4);
    if (rgba.empty() || !gl_read_frame(screen_state().bufferX + x,
                                       screen_state().bufferY + screen_height() - y - height, width,
                                       height, rgba.data(), RGBA_ROWS))
        return fail_create(id, kept);
    key_pixels(rgba.data(), count, defaultTransparentColor);
    return finish_create(id, kept, width, height, 0, 0, rgba.data());
}

int save_sprite(ObjectId id, const char* path, uint32_t formatTag) {
    const Sprite* sprite = find_sprite(id);
    if (sprite == nullptr || path == nullptr || path[0] == '\0') return 0;
    const int width = sprite->width, height = sprite->height;
    const int pitch = (width * 3 + 3) & ~3;
    Pixels rows = make_buffer(static_cast<size_t>(pitch) * height);
    if (rows.empty() ||
        !gl_read_texture(sprite->texture, width, height, rows.data(), GlPixels{3, 4}))
        return 0;
    return save_image(path, rows.data(), formatTag, width, height, pitch, 24, IMAGE_BOTTOM_UP, 7,
                      24);
}

void set_transparent_color(ObjectId id, uint32_t color) {
    if (id == NEW_OBJECT) {
        defaultTransparentColor = color & 0xFFFFFF;
        return;
    }
    const Sprite* sprite = find_sprite(id);
    if (sprite == nullptr || (sprite->mode & SPRITE_OWN_ALPHA) != 0) return;
    const size_t count = static_cast<size_t>(sprite->width) * sprite->height;
    Pixels rgba = make_buffer(count * 4);
    if (rgba.empty() ||
        !gl_read_texture(sprite->texture, sprite->width, sprite->height, rgba.data(), RGBA_ROWS))
        return;
    key_pixels(rgba.data(), count, color);
    gl_upload_texture(sprite->texture, sprite->width, sprite->height, rgba.data(), RGBA_ROWS);
}

Sprite* find_sprite(ObjectId id) {
    if (spriteTable == nullptr) return nullptr;
    return lookup_as<Sprite>(spriteTable, id);
}

void free_sprite(ObjectId id) {
    Sprite* sprite = find_sprite(id);
    if (sprite == nullptr) return;
    gl_delete_texture(sprite->texture);
    release(spriteTable, id);
}

void release_all_sprites() {
    if (spriteTable != nullptr) release_all(spriteTable);
}

int sprite_width(ObjectId id) {
    const Sprite* sprite = find_sprite(id);
    return sprite != nullptr ? sprite->width : 0;
}

int sprite_height(ObjectId id) {
    const Sprite* sprite = find_sprite(id);
    return sprite != nullptr ? sprite->height : 0;
}
