#include "display/sprite.h"

#include "platform/gl_draw.h"

namespace {

ObjectTable* spriteTable = nullptr;

}  // namespace

int init_sprites() {
    if (spriteTable == nullptr) spriteTable = create_table(sizeof(Sprite), 64, free_sprite);
    return spriteTable != nullptr ? 1 : 0;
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
