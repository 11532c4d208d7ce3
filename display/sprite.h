// Sprites: images held as one RGBA rectangle texture each in the screen's GL context, with their
// pixel size and mode flags. Sprites live in a numbered-object table; they are made by decoding
// image data, copying another sprite or grabbing the back buffer, and are all released when the
// screen closes.
#pragma once

#include <cstdint>

#include "display/registry.h"

// The sprite may be used to make a transformed sprite.
inline constexpr int SPRITE_TRANSFORMABLE = 4;
// A 32-bit image keeps its own alpha; colour keys are not applied to it.
inline constexpr int SPRITE_OWN_ALPHA = 8;

struct Sprite {
    uint32_t texture;  // texture name; non-zero while the sprite is live
    int16_t width;
    int16_t height;
    int16_t depth;  // bits per pixel of the decoded source (24 or 32); 0 for copies and grabs
    int16_t mode;   // SPRITE_* flags
};

// Creates the sprite table. Returns 1; must run before any other sprite operation.
int init_sprites();

// Deletes the sprite's texture and releases its number; nothing for an id that names no sprite.
void free_sprite(ObjectId id);

// Frees every live sprite (numbers first, then handles oldest first). Run by close_screen.
void release_all_sprites();

// The live sprite named by id, or null. The pointer is valid until the next sprite is created.
Sprite* find_sprite(ObjectId id);

// Pixel size of a live sprite; 0 when the id names none.
int sprite_width(ObjectId id);
int sprite_height(ObjectId id);
