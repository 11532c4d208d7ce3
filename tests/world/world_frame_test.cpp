#include "world/world_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "system/random.h"
#include "world/game_state.h"

namespace {

TEST(Beat, ANewBeatAfterTheIntroPicksOneOfSevenPaleColours) {
    clear_game_state();
    random_seed(5);
    game.skyTint1 = game.skyTint2 = game.skyTint3 = 255;
    game.musicStartTime = 1000;

    // During the intro a new beat changes nothing.
    game.intro = 1;
    game.beatPhase = 0.99f;
    update_clock_and_beat(1500);
    EXPECT_EQ(game.now, 1500);
    EXPECT_EQ(game.beatPhase, 0.0f);
    EXPECT_EQ(game.skyTint1 + game.skyTint2 + game.skyTint3, 765);

    game.intro = 0;
    std::vector<int> seen(8, 0);
    for (int i = 0; i < 200; ++i) {
        game.beatPhase = 0.99f;  // the clock is at the start of a beat: a new one began
        update_clock_and_beat(1000 + 500 * i);
        const int tints[3] = {game.skyTint1, game.skyTint2, game.skyTint3};
        int pattern = 0;
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(tints[k] == 205 || tints[k] == 255) << tints[k];
            pattern = pattern * 2 + (tints[k] == 255);
        }
        seen[size_t(pattern)]++;
    }
    EXPECT_EQ(seen[0], 0);  // never all 205
    for (int pattern = 1; pattern < 8; ++pattern) EXPECT_GT(seen[size_t(pattern)], 0) << pattern;

    // Within a beat the phase only grows, and the tints stay; a clock before the music's start
    // (the clock wrapped, or the music started later) still gives a phase within the beat.
    const int before = game.skyTint1 + game.skyTint2 * 256 + game.skyTint3 * 65536;
    const struct {
        int now;
        float phase;
    } cases[] = {{1100, 0.2f}, {1350, 0.7f}, {900, 0.8f}};
    for (const auto& c : cases) {
        game.beatPhase = 0.0f;
        update_clock_and_beat(c.now);
        EXPECT_FLOAT_EQ(game.beatPhase, c.phase) << c.now;
    }
    EXPECT_EQ(game.skyTint1 + game.skyTint2 * 256 + game.skyTint3 * 65536, before);
}

// The music starts again once its length has passed since it last started, while the run is
// on and audio opened; its start time is what the beat and the animations count from.
TEST(MusicLoop, RestartsAfterItsLengthWhilePlayingWithAudio) {
    const struct {
        const char* what;
        int audio, gameOver, elapsed;
        bool restarts;
    } cases[] = {
        {"within its length", 1, 0, 96050, false},
        {"past its length", 1, 0, 96051, true},
        {"in game over", 1, 1, 200000, false},
        {"without audio", 0, 0, 200000, false},
    };
    for (const auto& c : cases) {
        clear_game_state();
        game.intro = 0;
        game.audioAvailable = c.audio;
        game.gameOver = c.gameOver;
        game.musicLength = 96050;
        game.musicStartTime = 1000;
        game.now = 1000 + c.elapsed;
        loop_music();
        EXPECT_EQ(game.musicStartTime, c.restarts ? game.now : 1000) << c.what;
    }
}

}  // namespace
