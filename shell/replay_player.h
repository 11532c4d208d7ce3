// Watching a replay in the open game: --replay FILE plays one and ends the game, and W after a
// game over plays the run just ended and then starts a new run, as R would. Each step comes at
// the time it came in the recording (a recorded stall longer than a second is cut to one), with
// the game's own step, pictures and sounds; Escape or R ends the replay. While a replay plays,
// its record, immortality, colour and sound switches are the recorded ones, and the player's
// own come back afterwards: a replay never changes the record or the settings, and nothing of it
// is recorded.
#pragma once

#include <string>

#include "shell/replay_file.h"

inline constexpr const char* WATCH_HINT = "Press W to watch this run.";
// How long the last picture of a replay stays before the replay ends by itself.
inline constexpr int REPLAY_END_HOLD_MS = 2000;

// How watching a replay ended.
enum WatchEnd {
    WATCH_ENDED,    // the replay ran out, or Escape or R ended it
    WATCH_QUIT,     // the game is to end (the close box, a termination signal)
    WATCH_REFUSED,  // its start does not fit the game's world: *error says why, nothing played
};

// Plays the replay in the open game; its start must fit the game's world (apply_run_start).
// The player's record, switches and colour are back when it returns. Keys let go while it
// plays are used up by it: none of them acts in the game afterwards.
WatchEnd play_replay(const ReplayFile& replay, std::string* error);

// W released after a game over while the run is recorded: the run is kept (save_run_replay),
// watched, and a new run begins, recorded in its turn.
void handle_watch_key();

// The hint below the retry prompt, drawn while the prompt shows fully typed after a game over of
// a recorded run: a box in the message box's style with WATCH_HINT. After draw_message.
void draw_watch_hint();

// --replay FILE, before start-up: reads and checks the file against this game's version and,
// from the game's data folder (which becomes the current folder, as start-up makes it), against
// the world built there (replay_fits_world), so that a replay that cannot be played is refused
// before any window opens. Returns an empty text and fills *replay, or the one-line reason it
// cannot be played.
std::string load_replay_file(const std::string& path, ReplayFile* replay);
