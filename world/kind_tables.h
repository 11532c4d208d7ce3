// The weapon and object-kind tables, read once at start-up from the embedded data stream
// after the sprite and sound maps are filled, and never changed afterwards.
//   load_weapon_types: fills game.weapons.
//   load_object_types: fills game.objectTypes, game.spawnableTypes (HOSTILE kinds),
//                      game.pickupTypes (kinds naming a known weapon) and pickupTypeCount.
#pragma once

#include <string_view>

void load_weapon_types();
void load_object_types();

// Frame count of a "|"-joined list of sprite names: the number of "|" plus 1.
int count_frames(std::string_view frames);

// Time per animation frame for a rate in frames per 500 ms, to the nearest millisecond.
int frame_interval(float rate);
