// The game data compiled into the program: one read-only byte stream holding, in order, the
// sound names, the sprite names, the weapon table, the object-type table and the level script,
// with a label at the start of each section (read it with world/data_stream.h); and the loading
// of the sprites and sounds that the two name lists name.
#pragma once

#include <string>

#include "world/data_stream.h"

const DataStream& game_data_stream();

// The files of one kind that could not be loaded: how many, and the path of the first of them
// as it was tried.
struct LoadFailures {
    int count = 0;
    std::string firstPath;
};

// Counts `count` more files that could not be loaded, the first of them at `firstPath`; the
// path of the first failure of all is kept. A count of 0 changes nothing.
void add_load_failures(LoadFailures& failures, const std::string& firstPath, int count = 1);

// Loads "./see/<name>.png" for every sprite name into game.sprites, each with its transformed
// sprite (sized square by the image height x scaleY) and its height. Failed loads leave 0s
// and are returned; the game plays on without those images.
LoadFailures load_sprite_list();

// Loads "./hearm/<name>.wav" for every sound name into game.sounds, then looks up the eight
// named sounds. Only when the sound output is available: without it nothing is loaded and
// nothing has failed. Failed loads leave 0s and are returned.
LoadFailures load_sound_list();

// The one start-up line on standard error for pictures and sounds that could not be loaded,
// with its line feed, e.g. "Skyfloater: 2 pictures (first ./see/stone.png) and 1 sound
// (./hearm/pop.wav) could not be loaded; playing on without them.\n". Empty when nothing
// failed.
std::string load_failure_text(const LoadFailures& pictures, const LoadFailures& sounds);

// Sets the eight named sounds (sndPop ... sndWoo) from game.sounds; 0 for any not there.
void look_up_named_sounds();
