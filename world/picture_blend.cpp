/*
 * Mixes positions from before and after a world step for drawing. One shared snapshot holds the
 * camera and balloon, while objects, shots and string points carry their own fromX and fromY.
 * remember_step_start must run before the step moves anything, or both ends of the blend coincide.
 */
#include "world/picture_blend.h"

#include <algorithm>

#include "world/game_state.h"
#include "world/objects_update.h"

namespace {

struct Blend {
    bool remembered = false;
    float weight = 1;
    float cameraX = 0;
    DrawnBalloon balloon{};
};

Blend blend;

template <class Record>
void remember_positions(OrderedList<Record>& list, int first = 0) {
    for (Record& r : list.items().subspan(first)) {
        r.fromX = r.x;
        r.fromY = r.y;
        r.hasFrom = true;
    }
}

}  // namespace

void remember_step_start() {
    blend.remembered = true;
    blend.cameraX = game.cameraX;
    blend.balloon = {game.balloonWorldX, game.balloonWorldY, game.balloonTilt};
    // The objects the object pass no longer walks are never drawn.
    remember_positions(game.worldObjects, first_awake_object());
    remember_positions(game.shots);
    remember_positions(game.stringSegments);
}

void forget_step_start() {
    // Records keep hasFrom and their old positions, but weight 1 hides them.
    blend.remembered = false;
}

void set_blend_weight(float weight) {
    blend.weight = std::clamp(weight, 0.0f, 1.0f);
}

float blend_weight() {
    return blend.remembered ? blend.weight : 1.0f;
}

float blended(float from, float to) {
    const float w = blend_weight();
    // From 10 to 20 at weight 0.25 gives 12.5; weight 1 returns the end value itself, free of
    // rounding.
    return w == 1.0f ? to : from + (to - from) * w;
}

float drawn_camera_x() {
    return blended(blend.cameraX, game.cameraX);
}

DrawnBalloon drawn_balloon() {
    return {blended(blend.balloon.worldX, game.balloonWorldX),
            blended(blend.balloon.worldY, game.balloonWorldY),
            blended(blend.balloon.tilt, game.balloonTilt)};
}
