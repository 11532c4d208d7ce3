/*
 * Draws sprites scaled and turned about their centre, as textured quads. A record copies the
 * texture name and size of a transformable sprite and adds a draw size and angle of its own.
 * Zooming and rotating only mark the cached corners stale; the next display recomputes them around
 * a local origin and then shifts them to the screen position. The table has to be created first:
 * until then creates return 0 and operations on an id find nothing.
 */
#include "display/transformed_sprite.h"

#include <cmath>

#include "display/screen.h"
#include "display/sprite.h"
#include "platform/gl_draw.h"

namespace {

ObjectTable* table = nullptr;
bool passActive = false;

TransformedSprite* find(ObjectId id) {
    return table != nullptr ? lookup_as<TransformedSprite>(table, id) : nullptr;
}

}  // namespace

int init_transformed_sprites() {
    if (table == nullptr)
        table = create_table(sizeof(TransformedSprite), 64, free_transformed_sprite);
    return table != nullptr ? 1 : 0;
}

int create_transformed_sprite(ObjectId id, ObjectId spriteId) {
    if (table == nullptr) return 0;
    ObjectId handle = 0;
    TransformedSprite* record = obtain_as<TransformedSprite>(table, id, &handle);
    if (record == nullptr) return 0;
    const Sprite* sprite = find_sprite(spriteId);
    if (sprite == nullptr || (sprite->mode & SPRITE_TRANSFORMABLE) == 0) {
        // The slot was obtained before the sprite was checked, so a refused create has to give it
        // back; the number then names no transformed sprite.
        release(table, id == NEW_OBJECT ? handle : id);
        return 0;
    }
    record->drawWidth = sprite->width;
    record->drawHeight = sprite->height;
    record->angle = 0.0f;
    record->cornersValid = 0;
    record->mode = static_cast<uint16_t>(sprite->mode);
    record->textureWidth = sprite->width;
    record->textureHeight = sprite->height;
    // Only the name is copied: the texture still belongs to the sprite, which is why freeing this
    // record deletes no texture.
    record->texture = sprite->texture;
    return id == NEW_OBJECT ? handle : 1;
}

int transformed_sprite_exists(ObjectId id) {
    return table != nullptr && is_live(table, id) != nullptr ? 1 : 0;
}

void free_transformed_sprite(ObjectId id) {
    if (find(id) != nullptr) release(table, id);
}

void release_all_transformed_sprites() {
    if (table != nullptr) release_all(table);
}

void zoom_transformed_sprite(ObjectId id, int width, int height) {
    TransformedSprite* record = find(id);
    if (record == nullptr) return;
    record->drawWidth = width;
    record->drawHeight = height;
    record->cornersValid = 0;
}

void rotate_transformed_sprite(ObjectId id, float degrees, int relative) {
    TransformedSprite* record = find(id);
    if (record == nullptr) return;
    const double pi = std::acos(-1.0);
    // Negated because y grows upwards here: 90 degrees becomes -pi/2, which turns the image
    // clockwise on screen.
    const double turn = -static_cast<double>(degrees) * pi / 180.0;
    record->angle = static_cast<float>(relative == 0 ? turn : record->angle + turn);
    record->cornersValid = 0;
}

// Corners run from bottom-left through bottom-right and top-right to top-left, with the unrotated
// box's bottom-left at (0, 0). Example: a 4 x 2 box has its centre at (2, 1); at 90 degrees corner
// (0, 0) moves to (1, 3).
void compute_corners(TransformedSprite& s) {
    const float w = static_cast<float>(s.drawWidth);
    const float h = static_cast<float>(s.drawHeight);
    const float unrotated[8] = {0.0f, 0.0f, w, 0.0f, w, h, 0.0f, h};
    for (int i = 0; i < 8; ++i) s.corners[i] = unrotated[i];
    if (!(s.angle == 0.0f)) {  // a NaN angle also takes this path
        const float c = std::cos(s.angle);
        const float sn = std::sin(s.angle);
        const float cx = 0.25f * (s.corners[0] + s.corners[2] + s.corners[4] + s.corners[6]);
        const float cy = 0.25f * (s.corners[1] + s.corners[3] + s.corners[5] + s.corners[7]);
        for (int i = 0; i < 4; ++i) {
            const float dx = s.corners[2 * i] - cx;
            const float dy = s.corners[2 * i + 1] - cy;
            s.corners[2 * i] = c * dx - sn * dy + cx;
            s.corners[2 * i + 1] = sn * dx + c * dy + cy;
        }
    }
    s.cornersValid = 1;
}

void display_transformed_sprite(ObjectId id, int x, int y) {
    display_transformed_sprite_alpha(id, x, y, 255);
}

void display_transformed_sprite_alpha(ObjectId id, int x, int y, int opacity) {
    TransformedSprite* record = find(id);
    if (record == nullptr) return;
    if (record->cornersValid == 0) compute_corners(*record);
    const float ox = static_cast<float>(x);
    // Converts the caller's top-left y to the box's bottom edge: screen height 480, y 10 and draw
    // height 32 give 438.
    const float oy = static_cast<float>(screen_height() - y - record->drawHeight);
    float corners[8];
    for (int i = 0; i < 4; ++i) {
        corners[2 * i] = record->corners[2 * i] + ox;
        corners[2 * i + 1] = record->corners[2 * i + 1] + oy;
    }
    const float tw = record->textureWidth, th = record->textureHeight;
    // Same corner order as the quad, in texels of the unscaled texture, so zooming stretches the
    // whole image.
    const float texels[8] = {0.0f, 0.0f, tw, 0.0f, tw, th, 0.0f, th};
    gl_draw_quad(record->texture, record->textureWidth, record->textureHeight, corners, texels,
                 static_cast<float>(opacity) / 255.0f, true);
    note_screen_drawn();
}

int begin_transformed_pass() {
    passActive = true;
    return 1;
}

void end_transformed_pass() {
    if (!passActive) return;
    gl_end_quads();
    passActive = false;
}
