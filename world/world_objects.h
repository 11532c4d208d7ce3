// Live world objects: placing the level's objects from their kinds, and putting every object
// back to its placed state at a run start (objects the spawner added are deleted then).
// game.worldObjects is kept in ascending x; see world/ordered_list.h for where add() inserts.
#pragma once

#include <string_view>

#include "world/world_types.h"

// Adds an object of kind `type` after the current element of game.worldObjects. Its start
// height: 480 + the first frame's height x scale for hanging kinds, 0 for other grounded
// kinds, targetY for the rest.
void place_level_object(const ObjectType& type, std::string_view message, float x, float targetY,
                        float scale);

// Deletes the SPAWNED objects and restores every other one to its placed state.
void reset_world_objects();

// The sprite entry named first in a kind's frames, or null.
const SpriteEntry* first_frame_sprite(const ObjectType& type);
