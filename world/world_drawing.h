// Drawing the world each frame. The flat pass (on the screen canvas, after the backdrop and the
// texts) draws the balloon's string; the transformed-sprite pass draws, back to front, the
// balloon (not in game over), the held weapon, the world objects in list order (with the beat
// pulse and the thrown objects' turn) and the shots. Positions are drawn between the last two
// world steps at the weight of picture_blend.h (the last step's own picture by default); the
// drawing changes nothing of the world.
#pragma once

// Pixel column and row of a world point: x from the camera as drawn, rows from the top.
int screen_column(float worldX);
int screen_row(float worldY);

// The string as black lines between its points.
void draw_world_flat();

// Balloon, held weapon, objects and shots. The objects drawn are those the object pass reached:
// the loop stops where the pass stopped (at the first object beyond the right edge that is not
// active) and leaves the list's current element, where the spawner inserts, as it found it.
void draw_world_sprites();
