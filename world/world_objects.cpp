#include "world/world_objects.h"

#include "system/text.h"
#include "world/game_state.h"
#include "world/objects_update.h"

const SpriteEntry* first_frame_sprite(const ObjectType& type) {
    return game.sprites.find(text_field(type.frames, '|', 1));
}

void place_level_object(const ObjectType& type, std::string_view message, float x, float targetY,
                        float scale) {
    WorldObject& o = game.worldObjects.add();
    o.type = &type;
    o.message = message;
    o.startX = x;
    o.targetY = targetY;
    o.scale = scale;
    o.flags = type.flags;
    if ((type.flags & GROUNDED) && (type.flags & HANGING)) {
        const SpriteEntry* first = first_frame_sprite(type);
        o.startY = 480 + (first ? first->height : 0) * scale;
    } else if (type.flags & GROUNDED) {
        o.startY = 0;
    } else {
        o.startY = targetY;
    }
}

void reset_world_objects() {
    // Spawned objects live for one run. Deleting them in one pass keeps a restart after a
    // long run quick; the list ends as a deleting iteration would leave it.
    wake_dormant_objects_for_run_start();
    game.worldObjects.remove_if([](const WorldObject& o) { return (o.flags & SPAWNED) != 0; });
    for (WorldObject* o = game.worldObjects.begin(); o; o = game.worldObjects.next()) {
        o->x = o->startX;
        if (o->flags & THROWN) o->vy = o->type->riseRate;
        o->hitPoints = o->type->hitPoints;
        o->baseY = o->startY;
        o->y = o->baseY;
        o->flags &= ~(DESTROYED | ACTIVE);
        o->frame = 0;
        o->sprite = first_frame_sprite(*o->type);
        o->frameClock = game.musicStartTime;
    }
}
