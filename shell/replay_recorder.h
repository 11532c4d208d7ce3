// The recording of the run being played: its start state when it starts, then every world step's
// input and every key that changed the world, appended to a buffer as the run goes (a few bytes
// a step, nothing else in the frame). When the run ends (R, the watch key, quitting) it is kept
// in the save folder as "last.replay", and as "record.replay" too when the run is the record;
// each is written to a new file renamed over the old one only when complete, as the settings
// are. Nothing is recorded while a replay plays.
//
// Games sharing one save folder keep the replay of the best run: a run that beat the record
// this game knew replaces record.replay only when, under the folder's lock, the settings file
// holds no better record than its own (another game may have stored one since). The record is
// saved before the run's replay (game over, R, the quit path), so whichever game saves the best
// run last replaces record.replay with it.
#pragma once

#include <string>

#include "shell/replay_file.h"

inline constexpr const char* LAST_REPLAY_FILE = "last.replay";
inline constexpr const char* RECORD_REPLAY_FILE = "record.replay";

// Right after a run started (start_run): a new recording from the game's state, at the pace the
// game runs at.
void begin_run_recording(ReplayPace pace);
// Whether a run is being recorded.
bool recording_run();
// The step about to run, with its input; nothing when no run is recorded. A run that grows
// longer than REPLAY_MAX_STEPS stops being recorded (and is not kept), with a line on standard
// error.
void record_step(const FrameInput& input);
// A key's action, where it acted; nothing when no run is recorded.
void record_key(ReplayRecordKind kind, int32_t colour = 0);

// The recorded run as it stands, closed with the distance and the digest of the world now.
ReplayFile recorded_run();

// The run has ended: its replay is written as last.replay (and record.replay when it is the
// record, as above) and the recording stops. Returns 1 when last.replay was written, 0 when nothing
// was recorded or a file could not be written (reported on standard error).
int save_run_replay();

// Stops recording without keeping anything.
void stop_run_recording();

// Where the replays are kept.
std::string last_replay_path();
std::string record_replay_path();
