// Sprites: images held as one RGBA 2D texture each in the screen's GL context, with their
// pixel size and mode flags. Sprites live in a numbered-object table; they are made by decoding
// image data, copying another sprite or grabbing the back buffer, can be re-keyed with a
// transparent colour and saved as image files, and are all released when the screen closes.
// Texture row 0 is the image's bottom row, matching the screen's bottom-left origin.
#pragma once

#include <cstddef>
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

// Create operations: id is a number, NEW_OBJECT (-1) or a handle. They return the new handle for
// -1, the texture name for a number, and 0 on failure (the number then names no sprite).
// Re-creating a live number keeps that number's texture name with the new pixels, so whatever
// holds the name (a transformed sprite) shows the new image.
int load_sprite(ObjectId id, const char* path, int mode);
int load_sprite_from_memory(ObjectId id, const uint8_t* data, int mode, size_t length);
// mode -1 takes the source's mode.
int copy_sprite(ObjectId source, ObjectId id, int mode);
// The rectangle at caller pixel (x, y) (top-left origin) of the back buffer; mode 0.
int grab_screen_sprite(ObjectId id, int x, int y, int width, int height);

// Writes the sprite through the image encoder of formatTag (PNG_FORMAT_TAG). Returns 1 / 0.
int save_sprite(ObjectId id, const char* path, uint32_t formatTag);

// Deletes the sprite's texture and releases its number; nothing for an id that names no sprite.
void free_sprite(ObjectId id);

// Frees every live sprite (numbers first, then handles oldest first). Run by close_screen.
void release_all_sprites();

// id -1 sets the colour that keys every sprite made by loading or grabbing (initially black);
// any other id re-keys that sprite, unless it keeps its own alpha. Colours are 0xBBGGRR.
void set_transparent_color(ObjectId id, uint32_t color);

// The live sprite named by id, or null. The pointer is valid until the next sprite is created.
Sprite* find_sprite(ObjectId id);

// Pixel size of a live sprite; 0 when the id names none.
int sprite_width(ObjectId id);
int sprite_height(ObjectId id);

// Alpha 0 for every RGBA pixel whose colour equals key (0xBBGGRR), 255 for the others.
void key_pixels(uint8_t* rgba, size_t pixelCount, uint32_t key);
