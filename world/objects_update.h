// The per-frame object pass over game.worldObjects: activation as the view reaches an object
// (with its kind's sound and its line in the centre message box), movement by kind (grounded
// kinds rising or hanging down, thrown pickups, flyers bobbing on a sine), the animation locked
// to the music clock, and the touch test against the balloon as the last step of each turn.
#pragma once

// One pass over the world objects. Stops at the first object beyond the right edge of the view
// that is not yet active; that object is then the list's current element, which is where the
// spawner inserts its next wave (the last element when the pass reached the end).
void update_world_objects();
