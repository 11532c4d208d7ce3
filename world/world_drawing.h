// Drawing the world each frame. The flat pass (on the screen canvas, after the backdrop and the
// texts) draws the balloon's string; the transformed-sprite pass draws, back to front, the
// balloon (not in game over), the held weapon, the world objects in list order (with the beat
// pulse and the thrown objects' turn) and the shots.
#pragma once

// Pixel column and row of a world point: x from the camera, rows from the top.
int screen_column(float worldX);
int screen_row(float worldY);

// The string as black lines between its points.
void draw_world_flat();

// Balloon, held weapon, objects and shots. The object loop moves the object list's current
// element: it stops where the object pass stops (at the first object beyond the right edge
// that is not active), which is where the spawner inserts a new wave.
void draw_world_sprites();
