// Transformed sprites: a sprite's texture drawn as one quad, stretched to a drawing size,
// turned about its centre (positive degrees turn clockwise on the screen) and blended over the
// frame. They are drawn between begin_transformed_pass and end_transformed_pass; the end of a
// pass leaves blending off. Sprites sample their texels nearest, whatever was drawn before.
#pragma once

#include <cstdint>

#include "display/registry.h"

struct TransformedSprite {
    uint32_t texture;   // texture name of the sprite it was made from; non-zero while live
    float corners[8];   // x, y pairs: lower-left, lower-right, upper-right, upper-left (y up)
    int32_t drawWidth;  // quad size in pixels
    int32_t drawHeight;
    float angle;  // radians in the y-up space: the negated caller angle
    int32_t cornersValid;
    uint16_t mode;  // the sprite's mode at creation
    int16_t textureWidth;
    int16_t textureHeight;
};

// Creates the table. Returns 1, or 0 when it cannot be made.
int init_transformed_sprites();

// A transformed sprite of the sprite's texture at the sprite's own size, unrotated. Returns the
// handle for -1, non-zero for a number, 0 when the sprite is not live or not transformable.
int create_transformed_sprite(ObjectId id, ObjectId sprite);
int transformed_sprite_exists(ObjectId id);
void free_transformed_sprite(ObjectId id);
void release_all_transformed_sprites();

void zoom_transformed_sprite(ObjectId id, int width, int height);
// relative 0 sets the angle, any other value adds to it.
void rotate_transformed_sprite(ObjectId id, float degrees, int relative);
// Draws the quad with its unrotated top-left corner at caller pixel (x, y), top-left origin.
void display_transformed_sprite(ObjectId id, int x, int y);
// The same with an opacity from 0 (invisible) to 255 (the texture's own alpha).
void display_transformed_sprite_alpha(ObjectId id, int x, int y, int opacity);

int begin_transformed_pass();
void end_transformed_pass();

// The corner computation, for a record whose corners are out of date.
void compute_corners(TransformedSprite& sprite);
