/*
 * Turns two sections of the data stream into weapon and object-kind records. Each loader moves the
 * shared cursor to its section and reads records until a name comes back empty, as it also does at
 * the end of the stream. The order of the reads is the table's format, so no read may be moved or
 * skipped. Weapons must be loaded before object kinds, which look theirs up by name.
 */
#include "world/kind_tables.h"

#include <cmath>
#include <string>

#include "system/text.h"
#include "world/data_stream.h"
#include "world/game_state.h"

namespace {

int sound_handle(const std::string& name) {
    // An unknown name gives the field of a zeroed entry and adds nothing to the map.
    return game.sounds.get(name).sound;
}

}  // namespace

int count_frames(std::string_view frames) {
    return count_separator(frames, '|') + 1;
}

int frame_interval(float rate) {
    // A rate of 3 gives 500 / 3 = 166.7, stored as 167.
    return static_cast<int>(std::lround(500.0f / rate));
}

void load_weapon_types() {
    set_data_cursor(DataLabel::WEAPON_TABLE);
    for (std::string name = read_text(); !name.empty(); name = read_text()) {
        WeaponType& w = game.weapons.insert(lower_case(name));
        w.heldSprite = game.sprites.find(lower_case(read_text()));
        w.frames = lower_case(read_text());
        w.frameCount = count_frames(w.frames);
        w.pickupSound = sound_handle(read_text());
        w.fireSound = sound_handle(read_text());
        w.shotSpeed = read_real();
        w.frameInterval = frame_interval(read_real());
        w.shotGravity = read_real();
        w.recoil = read_real();
        w.ammo = read_integer();
        w.repeatInterval = read_integer();
        w.pressInterval = read_integer();
        w.damage = read_integer();
        w.hitsPerShot = read_integer();
        w.speedSpread = read_integer();
    }
}

void load_object_types() {
    set_data_cursor(DataLabel::OBJECT_TYPE_TABLE);
    for (std::string name = read_text(); !name.empty(); name = read_text()) {
        ObjectType& t = game.objectTypes.insert(lower_case(name));
        t.frames = lower_case(read_text());
        t.frameCount = count_frames(t.frames);
        // Fields count from 1, so the first frame's height sets the size for the whole animation.
        t.size = game.sprites.get(text_field(t.frames, '|', 1)).height;

        t.flags = 0;
        const std::string weaponName = lower_case(read_text());
        if (!weaponName.empty()) t.weapon = game.weapons.find(weaponName);
        if (t.weapon) {
            t.flags = PICKUP;
            // add() inserts after the current element, so the last one is selected first to append
            // in table order.
            game.pickupTypes.last();
            game.pickupTypes.add() = &t;
            ++game.pickupTypeCount;
        }
        t.activationSound = sound_handle(read_text());
        t.hitSound = sound_handle(read_text());
        t.deathSound = sound_handle(read_text());

        t.frameInterval = frame_interval(read_real());
        t.speedX = read_real();
        t.bobAmplitude = read_real();
        t.phaseStep = read_real();
        t.riseRate = read_real();
        t.insetLeft = read_real();
        t.insetRight = read_real();
        t.insetTop = read_real();
        t.insetBottom = read_real();
        t.activationDistance = read_real();
        t.hitPoints = read_integer();
        // Merged rather than assigned, so that PICKUP set above survives. move_object takes
        // phaseStep off a thrown object's vertical speed, hence no scaling for those kinds.
        t.flags |= read_integer();

        // The table holds tenths of a radian per frame for kinds that are not thrown.
        if (!(t.flags & THROWN)) t.phaseStep *= 0.1f;
        if (t.flags & HOSTILE) {
            game.spawnableTypes.last();
            game.spawnableTypes.add() = &t;
        }
    }
}
