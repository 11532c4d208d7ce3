// Contacts and health: object hit boxes, shots hitting hostile objects (damage, knock-back,
// kills and the bonus of every 25th kill), the balloon touching pickups and hostile objects,
// the consequences of a touch (applied once per frame however many objects were touched), and
// the string that shows health: three points lost per health point, three gained.
//
// All box tests are strict: touching edges do not count. World y grows upward, so a box's top
// is above its bottom.
#pragma once

#include <span>
#include <vector>

#include "world/world_types.h"

struct HitBox {
    float left, right, top, bottom;
};

// An object's box: its sprite square (top-left corner at the object's x, y, side the kind's
// size times the scale) with the kind's insets, scaled, cut away.
HitBox object_hit_box(const WorldObject& o);

// The balloon's 64-unit square, top-left corner at its world position.
HitBox balloon_hit_box();

// Tests a shot in view against every hostile, not destroyed object (waiting ones too) and
// handles the first one hit. Returns true when the shot has used up its hits and must go; the
// caller deletes it.
bool shot_hits(Shot& shot);

// The same test over a shortlist: the indices (in list order) of the hostile, live objects
// whose boxes reach into the view, the only ones a shot in view can hit. A long run leaves
// thousands of objects behind the view; the shot pass collects the shortlist once per frame
// instead of testing every shot against all of them. Hits during the pass only move or destroy
// objects of the shortlist, so it stays valid for the whole pass.
void collect_shot_targets(std::vector<int>& targets);
bool shot_hits(Shot& shot, std::span<const int> targets);

// The touch test of one object against the balloon: a pickup hands over its weapon and is
// gone, a hostile object marks the balloon as hit this frame.
void touch_balloon(WorldObject& o);

// The consequences of being hit this frame: thrown back, the view pushed back 320, "pop", and
// one health point unless immortal. Returns 1 when this hit ended the run (health at 0 or
// below), 0 otherwise.
int apply_touch();

// After a hit in the previous frame (and unless immortal): three points off the string's end,
// never the anchor. Clears the hit mark.
void shorten_string();

// n health points and 3 x n string points, bunched at the string's end.
void add_health(int n);
