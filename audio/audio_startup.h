// The game's sound start-up: open the output, register the Ogg decoder and open the music as
// sound number 0, a streamed sound: nothing is decoded before it plays, and then only a ring's
// worth ahead of the output, so start-up does not wait for the track and the track does not sit
// in memory. No audio device is not a failure: the game then runs silently with every flag 0.
#pragma once

#include "display/registry.h"

inline constexpr ObjectId MUSIC_SOUND = 0;
inline constexpr int MUSIC_LENGTH_THEME = 96050;  // ms, ./hearm/theme.ogg
inline constexpr int MUSIC_LENGTH_EOG = 205000;   // ms, ./hearm/eog.ogg

struct AudioStart {
    int audioAvailable;  // 1 when the output opened
    int soundOn;         // 1 when the output opened
    int musicOn;         // 1 when the output opened
    int musicLength;     // the loop length of the chosen track in ms
    int musicLoaded;     // 1 when the music opened as sound 0
};

// Paths are relative to the current folder (the game's data folder). "./hearm/eog.ogg" is the
// music when it exists and is not empty, else "./hearm/theme.ogg". A failed music load (a missing
// file, or one whose headers do not decode) leaves musicLoaded 0: the game runs on without music
// (playing sound 0 then does nothing). A track that fails to decode part way plays silence from
// there.
AudioStart start_audio();

// The music path start_audio picks.
const char* choose_music_path();
