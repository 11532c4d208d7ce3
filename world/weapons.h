// The held weapon: taking one from a pickup (with that weapon's full ammunition), the firing
// rule (a fresh press fires once the weapon's press interval has passed since the last shot;
// holding the control repeats at the weapon's repeat interval, or never when it is 0), and
// firing a shot from beside the balloon in the direction it leans, with recoil. The last shot
// of the ammunition drops the weapon with "pop".
#pragma once

#include "world/world_types.h"

// One frame of the firing rule with the given state of the fire control. Call only while
// neither the intro nor the game-over state is on.
void update_firing(bool fireHeld);

// Adds one shot of the held weapon and pays for it (recoil, sound, ammunition).
void fire_shot();

// Hands over a pickup kind's weapon, replacing whatever was held.
void take_weapon(const ObjectType& pickup);
