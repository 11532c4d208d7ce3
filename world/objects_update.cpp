#include "world/objects_update.h"

#include <cmath>

#include "system/text.h"
#include "world/collisions.h"
#include "world/game_state.h"
#include "world/outlets.h"

namespace {

// Activation, once the object has come far enough into the view. Returns false when the
// object lies beyond the right edge and is still waiting: the pass ends there.
bool place_against_view(WorldObject& o, const ObjectType& t) {
    const float rightEdge = game.cameraX + 640;
    if (o.x > rightEdge) return (o.flags & ACTIVE) != 0;
    if (o.x + t.size * o.scale < game.cameraX) {
        if (o.flags & EXPIRES) o.flags |= DESTROYED;
        return true;
    }
    if (!(o.flags & ACTIVE) && o.x < rightEdge - t.activationDistance) {
        o.flags |= ACTIVE;
        play_game_sound(t.activationSound);
        if (!o.message.empty() && game.gameOver == 0) say_message(o.message);
    }
    return true;
}

void move_object(WorldObject& o, const ObjectType& t) {
    o.x -= t.speedX;
    if (t.flags & GROUNDED) {
        o.baseY += (o.targetY - o.baseY) * t.riseRate;
        o.phase += t.phaseStep;
        o.y = o.baseY + t.bobAmplitude * std::sin(o.phase);
    } else if (o.flags & THROWN) {
        o.vy -= t.phaseStep;
        o.baseY += o.vy;
        o.y = o.baseY;
    } else {
        o.phase += t.phaseStep;
        o.y = o.baseY + t.bobAmplitude * std::sin(o.phase);
    }
}

// The animation clock is the music clock, so every object with the same frame time turns its
// frame in the same loop pass: on the beat.
void animate_object(WorldObject& o, const ObjectType& t) {
    if (t.frameCount < 2 || t.frameInterval <= 0) return;
    const int old = o.frameClock;
    int clock = (game.now - game.musicStartTime) % t.frameInterval;
    if (clock < 0) clock += t.frameInterval;
    o.frameClock = clock;
    if (old > clock) {
        o.frame = (o.frame + 1) % t.frameCount;
        o.sprite = game.sprites.find(text_field(t.frames, '|', o.frame + 1));
    }
}

}  // namespace

void update_world_objects() {
    OrderedList<WorldObject>& list = game.worldObjects;
    for (WorldObject* o = list.begin(); o; o = list.next()) {
        if (o->flags & DESTROYED) continue;
        const ObjectType& t = *o->type;
        if (!place_against_view(*o, t)) return;
        if (o->flags & ACTIVE) move_object(*o, t);
        animate_object(*o, t);
        if (game.gameOver == 0) touch_balloon(*o);
    }
}
