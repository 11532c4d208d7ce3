// The game data compiled into the program: one read-only byte stream holding, in order, the
// sound names, the sprite names, the weapon table, the object-type table and the level script,
// with a label at the start of each section (read it with world/data_stream.h).
#pragma once

#include "world/data_stream.h"

const DataStream& game_data_stream();
