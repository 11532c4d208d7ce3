// The world beyond the scripted opening: whenever the camera passes game.spawnThresholdX a new
// wave is placed ahead of the view. A wave is a group of one random hostile kind (one member
// for grounded kinds, one to four flyers, each with its own scale and height) or, now and then,
// a thrower with a weapon pickup that never offers the weapon already held. The wave goes into
// the object list after its current element (where the last pass over the list stopped), and
// the next threshold is set so that the next wave comes when this one reaches the view.
#pragma once

// Spawns one wave and moves the threshold on.
void spawn_wave();

// The random extra distance of a wave beyond threshold + 740: up to trunc(8000 / ln T).
int spawn_spread(float threshold);
