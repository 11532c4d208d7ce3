// The camera: the view's left edge game.cameraX eases toward a target that a scroll speed
// drives forward; the wanted speed grows with the logarithm of the balloon's world x. When the
// camera passes game.spawnThresholdX the world is extended (world/spawner.h).
#pragma once

// The wanted scroll speed for a balloon world x: trunc(log10(x)) + 1, so 1 below 10, 2 below
// 100, 3 below 1000 and so on. Any world x below 10 gives 1, also one at or below 0 (possible
// after repeated hits pushed the view back).
float wanted_scroll_speed(float balloonWorldX);

// One frame of camera movement.
void update_camera();
