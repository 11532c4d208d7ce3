// The per-frame object pass over game.worldObjects: activation as the view reaches an object
// (with its kind's sound and its line in the centre message box), movement by kind (grounded
// kinds rising or hanging down, thrown pickups, flyers bobbing on a sine), the animation locked
// to the music clock, and the touch test against the balloon as the last step of each turn.
#pragma once

// One pass over the world objects. Stops at the first object beyond the right edge of the view
// that is not yet active; that object is then the list's current element, which is where the
// spawner inserts its next wave (the last element when the pass reached the end).
//
// The pass stays as cheap after a long run as at its start: the leading objects of the list
// that lie far behind the view (100000 units, hundreds of touches' worth of the view being
// thrown back) or are destroyed are no longer walked; nothing can see, touch or shoot them there.
// Each remembers the pass it was last walked in, and should the view come back near them they
// are brought up to date first, frame by frame, to exactly the state walking them would have
// given. New objects are only ever inserted after them (where the pass or the drawing stopped).
// game.dormantObjects.behind sets another distance (tests try short ones, and infinity, which
// keeps every object walked).
void update_world_objects();

// Brings every dormant object up to date and walks the whole list again from the next pass.
void wake_dormant_objects();

// The same before the run start's reset, which removes the spawned objects and sets every field
// of the others anew but their bobbing phase: only the phases are brought up to date.
void wake_dormant_objects_for_run_start();

// Forgets the dormant objects without bringing them up to date: for a list that was emptied.
void forget_dormant_objects();

// The index of the first object the pass walks; those before it are dormant.
int first_awake_object();
