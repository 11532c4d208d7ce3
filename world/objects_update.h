// The per-frame object pass over game.worldObjects: activation as the view reaches an object
// (with its kind's sound and its line in the centre message box), movement by kind (grounded
// kinds rising or hanging down, thrown pickups, flyers bobbing on a sine), the animation locked
// to the music clock, and the touch test against the balloon as the last step of each turn.
//
// Also the world's two outlets: sound effects, played only while sound is on, and lines for the
// centre message box, which the shell's message box receives once it has installed itself.
#pragma once

#include <string_view>

// One pass over the world objects. Stops at the first object beyond the right edge of the view
// that is not yet active; that object is then the list's current element, which is where the
// spawner inserts its next wave (the last element when the pass reached the end).
void update_world_objects();

// Plays a sound effect when sound is on and the handle names a sound (not 0).
void play_game_sound(int handle);

// Where the world's lines go: the centre message box installs itself here.
using MessageSink = void (*)(std::string_view text);
void set_message_sink(MessageSink sink);
// Shows a line in the centre message box (nothing until a sink is installed).
void say_message(std::string_view text);
