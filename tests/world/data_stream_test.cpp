/*
 * Checks that texts, reals and integers are read one after another from a shared byte stream
 * through the cursor in the game state. A label moves the cursor to a stored offset, and each read
 * leaves it behind what was read.
 */
#include "world/data_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/game_state.h"

namespace {

// "ab", 1.5f, -2, "", then a text cut off by the end of the stream.
const std::vector<uint8_t> BYTES = {'a',  'b',  0,    0x00, 0x00, 0xC0, 0x3F,
                                    0xFE, 0xFF, 0xFF, 0xFF, 0,    'x',  'y'};
// The second list holds each label's offset: 3 is the real after "ab" and its zero byte, 7 the
// integer.
const DataStream STREAM = {BYTES, {0, 3, 7, 11, 12}};

TEST(DataStream, ReadsEachKindAndAdvancesTheCursor) {
    clear_game_state();
    game.dataStream = &STREAM;
    set_data_cursor(DataLabel::SOUND_NAMES);
    EXPECT_EQ(read_text(), "ab");
    EXPECT_EQ(game.dataCursor, 3u);
    EXPECT_EQ(read_real(), 1.5f);
    EXPECT_EQ(read_integer(), -2);
    EXPECT_EQ(read_text(), "");
    EXPECT_EQ(game.dataCursor, 12u);

    set_data_cursor(DataLabel::WEAPON_TABLE);
    EXPECT_EQ(read_integer(), -2);
    set_data_cursor(DataLabel::SPRITE_NAMES);
    EXPECT_EQ(read_real(), 1.5f);
}

TEST(DataStream, ReadsPastTheEndYieldNothing) {
    clear_game_state();
    game.dataStream = &STREAM;
    set_data_cursor(DataLabel::LEVEL_SCRIPT);
    EXPECT_EQ(read_text(), "xy");  // unterminated: ends with the stream
    EXPECT_EQ(read_text(), "");
    EXPECT_EQ(read_integer(), 0);
    EXPECT_EQ(read_real(), 0);
    // Failed reads must not push the cursor beyond the end, which is 14 here.
    EXPECT_EQ(game.dataCursor, BYTES.size());

    game.dataStream = nullptr;  // no stream at all
    set_data_cursor(DataLabel::SOUND_NAMES);
    EXPECT_EQ(read_text(), "");
}

}  // namespace
