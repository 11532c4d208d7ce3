#include "world/spawner.h"

#include <algorithm>
#include <cmath>

#include "system/random.h"
#include "world/game_state.h"
#include "world/world_objects.h"

namespace {

struct Wave {
    const ObjectType* kind;
    int members;
    bool thrower;
};

Wave choose_wave(float spawnX) {
    const ObjectType* thrower = game.objectTypes.find("thrower");
    // The one-in-four draw is made only once the thrower is far enough behind.
    if (thrower && spawnX - game.lastThrowerX > 640 && random_int(3) == 0 &&
        game.lastWaveWasThrower == 0) {
        game.lastThrowerX = spawnX;
        game.lastWaveWasThrower = 1;
        return Wave{thrower, 2, true};
    }
    game.lastWaveWasThrower = 0;
    const int count = game.spawnableTypes.count();
    if (count == 0) return Wave{nullptr, 0, false};
    const ObjectType* kind = game.spawnableTypes.items()[random_int(count - 1)];
    const int members = (kind->flags & GROUNDED) ? 1 : random_int(3) + 1;
    return Wave{kind, members, false};
}

// A pickup kind whose weapon is not the one held. Draws until one differs; when no kind of the
// table differs (a table of one kind offering the held weapon) the draw is taken as it is, so
// the spawner cannot loop for ever.
const ObjectType* choose_pickup() {
    const auto pickups = game.pickupTypes.items();
    // pickupTypeCount is the list's length; the smaller of the two keeps the index in range.
    const int count = std::min(game.pickupTypeCount, static_cast<int>(pickups.size()));
    if (count < 1) return nullptr;
    bool anyOther = false;
    for (const ObjectType* k : pickups.first(count))
        anyOther = anyOther || k->weapon != game.currentWeapon;
    const ObjectType* k = pickups[random_int(count - 1)];
    while (anyOther && k->weapon == game.currentWeapon) k = pickups[random_int(count - 1)];
    return k;
}

void add_wave_member(const ObjectType& k, const Wave& wave, int i, float spawnX) {
    WorldObject& o = game.worldObjects.add();
    o.type = &k;
    o.frame = 0;
    o.frameClock = game.musicStartTime;
    o.sprite = first_frame_sprite(k);
    const float h = o.sprite ? static_cast<float>(o.sprite->height) : 0;

    float s = 1;
    if (wave.thrower) {
        o.startX = spawnX + i * 5;
    } else {
        o.startX = spawnX + i * 50;
        s = static_cast<float>(random_int(100) + 70) / 100;
    }
    o.scale = s;
    o.flags = k.flags | SPAWNED;

    if (o.flags & GROUNDED) {
        if (o.flags & HANGING) {
            o.targetY = 480;  // comes down until its top edge is at the top of the view
            o.startY = 480 + h * s;
        } else {
            o.targetY = h * s;  // grows until it stands on the ground
            o.startY = 0;
        }
    } else if (wave.thrower) {
        o.targetY = 0;  // the pickup, thrown up from the ground
        o.startY = 0;
    } else {
        // 40 to 100 % of the view's height, 192 to 480 in steps of 4.8 (no integer rounding).
        o.targetY = static_cast<float>(random_int(60) + 40) * 480 / 100;
        o.startY = o.targetY;
    }

    if (o.flags & THROWN) o.vy = k.riseRate;
    o.hitPoints = k.hitPoints;
    o.flags &= ~(DESTROYED | ACTIVE);
    o.x = o.startX;
    o.y = o.startY;
    o.baseY = o.startY;
    o.message = (wave.thrower && i == 1) ? game.encouragements[random_int(11)] : "";
}

}  // namespace

int spawn_spread(float threshold) {
    // ln T is below 1 only for thresholds under e, which the world never reaches (the level
    // ends thousands of units out); no spread then rather than a division by zero.
    const double lnT = std::log(static_cast<double>(threshold));
    if (!(lnT >= 1)) return 0;
    return static_cast<int>(std::trunc(8000 / lnT));
}

void spawn_wave() {
    const float threshold = game.spawnThresholdX;
    const float spawnX = threshold + static_cast<float>(random_int(spawn_spread(threshold))) + 740;
    const Wave wave = choose_wave(spawnX);
    if (!wave.kind) return;
    const WorldObject* last = nullptr;
    for (int i = 1; i <= wave.members; ++i) {
        const ObjectType* k = wave.kind;
        if (wave.thrower && i == 2) k = choose_pickup();
        if (!k) break;
        add_wave_member(*k, wave, i, spawnX);
        last = game.worldObjects.current();
    }
    if (last) game.spawnThresholdX = last->x - 640;
}
