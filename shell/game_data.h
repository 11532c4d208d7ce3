// The game data compiled into the program: one read-only byte stream holding, in order, the
// sound names, the sprite names, the weapon table, the object-type table and the level script,
// with a label at the start of each section (read it with world/data_stream.h); and the loading
// of the sprites and sounds that the two name lists name.
#pragma once

#include "world/data_stream.h"

const DataStream& game_data_stream();

// Loads "./see/<name>.png" for every sprite name into game.sprites, each with its transformed
// sprite (sized square by the image height x scaleY) and its height. Failed loads leave 0s.
void load_sprite_list();

// Loads "./hearm/<name>.wav" for every sound name into game.sounds, then looks up the eight
// named sounds. Only when the sound output is available.
void load_sound_list();

// Sets the eight named sounds (sndPop ... sndWoo) from game.sounds; 0 for any not there.
void look_up_named_sounds();
