// Shots in flight: each frame a shot moves by its velocity, falls or rises with its weapon's
// gravity, turns its animation frame, leaves when it is out of view, and is tested against the
// world objects. Shots fly on across a run start until they leave the view.
#pragma once

// Moves, animates and tests every shot; deletes those out of view or used up.
void update_shots();
