// Reader of the game data compiled into the program: a read-only byte stream of zero-terminated
// texts and little-endian 32-bit reals and integers, with five labels where its sections
// start. The read position is game.dataCursor; every read returns the value there and moves
// the cursor past it. Reads past the end of the stream yield "" or 0 and leave the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

enum class DataLabel { SOUND_NAMES, SPRITE_NAMES, WEAPON_TABLE, OBJECT_TYPE_TABLE, LEVEL_SCRIPT };

struct DataStream {
    std::span<const uint8_t> bytes;
    std::array<uint32_t, 5> labels;  // byte offsets, indexed by DataLabel
};

// Moves game.dataCursor to the start of a section of game.dataStream.
void set_data_cursor(DataLabel label);

std::string read_text();
float read_real();
int32_t read_integer();
