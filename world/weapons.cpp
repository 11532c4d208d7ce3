/*
 * Turns the fire control into shots and keeps the held weapon's state in game. update_firing runs
 * once a frame and calls fire_shot when the weapon's interval has passed. fire_shot spends
 * ammunition and restarts that interval, and take_weapon sets the ammunition anew.
 */
#include "world/weapons.h"

#include <cmath>
#include <numbers>

#include "system/random.h"
#include "system/text.h"
#include "world/game_state.h"
#include "world/outlets.h"

void update_firing(bool fireHeld) {
    // Tracked even with no weapon held, so a control already down at pickup counts as held, not as
    // a fresh press.
    game.fireWasDown = game.fireDown;
    game.fireDown = fireHeld ? 1 : 0;
    const WeaponType* w = game.currentWeapon;
    if (game.fireDown != 1 || !w) return;
    const int sinceLastShot = game.now - game.lastShotTime;
    const bool fire = game.fireWasDown == 1
                          ? w->repeatInterval != 0 && sinceLastShot > w->repeatInterval
                          : sinceLastShot > w->pressInterval;
    if (fire) fire_shot();
}

void fire_shot() {
    // Needs a held weapon; update_firing checks for null before calling.
    const WeaponType& w = *game.currentWeapon;
    // A speedSpread of 10 gives a factor from 1 to 1.5.
    const float speed = w.shotSpeed * (static_cast<float>(random_int(w.speedSpread)) / 20 + 1);
    Shot& s = game.shots.add();
    s.sprite = game.sprites.find(text_field(w.frames, '|', 1));
    // From the point 0.4 image heights right of the balloon's centre, turned with its lean; a
    // balloon leaning forward aims down. The shot inherits the scrolling, so its speed
    // relative to the view is the weapon's.
    const float theta = game.balloonTilt * std::numbers::pi_v<float> / 180;
    s.x = game.balloonWorldX + game.balloonHalfWidth + std::cos(theta) * game.stringAnchorOffset;
    s.y = game.balloonWorldY - game.balloonHalfHeight - std::sin(theta) * game.stringAnchorOffset;
    s.vx = game.scrollSpeed + speed * std::cos(theta);
    s.vy = speed * std::sin(-theta);
    s.weapon = &w;
    s.frame = 0;
    s.frameTime = game.now;
    s.angle = game.balloonTilt;
    s.hits = 0;

    game.balloonVX -= w.recoil;
    play_game_sound(w.fireSound);
    // A weapon granted 0 ammunition skips this block, so firing never uses it up.
    if (game.ammo > 0) {
        game.ammo -= 1;
        if (game.ammo == 0) {
            game.currentWeapon = nullptr;
            play_game_sound(game.sndPop);
        }
    }
    game.lastShotTime = game.now;
}

void take_weapon(const ObjectType& pickup) {
    game.currentWeapon = pickup.weapon;
    game.ammo = pickup.weapon ? pickup.weapon->ammo : 0;
    if (pickup.weapon) play_game_sound(pickup.weapon->pickupSound);
}
