// The world's outlets, used by the world and the shell alike: sound effects, played only while
// sound is on; the music, started and stopped only where audio opened; and lines for the centre
// message box, which the shell's message box receives once it has installed itself as the sink.
#pragma once

#include <string_view>

// Plays a sound effect when sound is on and the handle names a sound (not 0).
void play_game_sound(int handle);

// Starts the music from its beginning where audio opened (the M key only turns its volume
// down, so it plays on silently) and notes the start in game.musicStartTime, which the beat and
// the objects' animation clocks count from. Without audio the start time stays as it was.
void start_music();
// Stops the music where audio opened and the music loaded; nothing otherwise.
void stop_music();

// Where the world's lines go: the centre message box installs itself here.
using MessageSink = void (*)(std::string_view text);
void set_message_sink(MessageSink sink);
// Shows a line in the centre message box (nothing until a sink is installed).
void say_message(std::string_view text);
