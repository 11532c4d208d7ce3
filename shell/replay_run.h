// A run as a replay sees it: the run's start state taken from the game and put back into it,
// the digest of the world a run leaves, the keys a replay repeats, and verifying a replay by
// running the game's own world steps from its start without a window or sound.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "shell/replay_file.h"

// What a run's start depends on, from the game state right after start_run.
ReplayStart capture_run_start(ReplayPace pace);

// Puts a run's start into a game whose world is built and whose level is loaded (load_level),
// so that the next step is the run's first. The record, immortality, the colour and the sound
// switches become the replay's. Returns false with a one-line reason, changing nothing, when
// the start does not fit this game's world (another count of backdrop blocks or level
// objects, a shot of a weapon it lacks).
bool apply_run_start(const ReplayStart& start, std::string* error);

// The MD5 digest of the world's state: the run's flags, clocks, balloon, camera, weapon, score
// and message, the random generator, and every object, string point, shot and backdrop block,
// reals by their bits.
std::array<uint8_t, 16> world_digest();

// Repeats a key record of a replay through the key's own action (never a step record).
void apply_replay_key(const ReplayRecord& record);

// Builds the game's world from the data folder's sprites without a screen or sound, as
// start-up and the verification build it, and puts the replay's start into it
// (apply_run_start): true when the replay fits this game, false with the one-line reason when it
// does not. The game state is left as that world with the replay's start in it.
bool replay_fits_world(const ReplayFile& replay, const std::string& seeFolder, std::string* error);

// The verification of one replay: its steps through the game's own world step, as fast as
// they go, in a world built from the data folder's sprites without a screen or sound.
struct VerifyResult {
    // false: *error says why (unreadable, damaged, another version, or a start that does not
    // fit this game's world)
    bool readable = false;
    bool matched = false;  // the world ended exactly as recorded
    float replayedAbu = 0, recordedAbu = 0;
    uint32_t steps = 0;
};
VerifyResult verify_replay_bytes(std::string_view bytes, const std::string& seeFolder,
                                 std::string* error);

// --verify FILE: prints one line and returns the exit code: 0 matched, 1 diverged (each with
// the distance on standard output), 2 the file could not be read, is damaged, is from another
// version or does not fit this game's world (the reason on standard error). Reads the file first,
// then moves to the game's data folder, whose sprites give the world its sizes.
int verify_replay_file(const std::string& path);

// The one-line reason a file could not be read as a replay, or an empty text when it was read
// into *bytes.
std::string read_replay_bytes(const std::string& path, std::string* bytes);
