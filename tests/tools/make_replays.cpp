// Makes the replays the suite verifies, by the seeded player of tests/support/replay_bot.h
// through the game's own world step, in the world --verify builds:
//   immortal-long.replay  five minutes of an immortal run
//   every-weapon.replay   an immortal run until every weapon of the game has been held
//   game-over.replay      a run until its health runs out, and eight seconds of the game over
//                         after it, the retry prompt among them
//
// Usage: make_replays <sprite folder> <output folder>
// Exits 1 when a run did not come out as its name says or a file could not be written.
#include <cstdio>
#include <string>

#include "shell/replay_recorder.h"
#include "system/files.h"
#include "tests/support/replay_bot.h"

namespace {

bool write(const std::string& path) {
    const ReplayFile replay = recorded_run();
    stop_run_recording();
    const std::string bytes = encode_replay(replay);
    if (!replace_file(path, bytes)) {
        std::fprintf(stderr, "make_replays: %s could not be written\n", path.c_str());
        return false;
    }
    std::fflush(stdout);
    std::printf("%s: %u steps, %.1f ABU, %zu bytes\n", path.c_str(), replay.steps, replay.endAbu,
                bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_replays <sprite folder> <output folder>\n");
        return 2;
    }
    const std::string see = argv[1], out = std::string(argv[2]) + "/";

    replay_bot::build_world(see, 1001);
    game.immortal = 1;
    replay_bot::Bot longRun(1001);
    longRun.start_clock();
    begin_run_recording(PACE_STEADY);
    for (int i = 0; i < 5 * 60 * STEPS_PER_SECOND; ++i) longRun.step();
    if (!write(out + "immortal-long.replay")) return 1;

    // Some weapons come seldom: the first seed whose run meets them all within 20 minutes.
    bool everyWeapon = false;
    for (uint32_t seed = 2002; seed < 2042 && !everyWeapon; ++seed) {
        replay_bot::build_world(see, int32_t(seed));
        game.immortal = 1;
        replay_bot::Bot weapons(seed);
        weapons.start_clock();
        begin_run_recording(PACE_STEADY);
        const size_t all = size_t(game.weapons.count());
        for (int i = 0; i < 20 * 60 * STEPS_PER_SECOND && !everyWeapon; ++i) {
            weapons.step();
            everyWeapon = weapons.weapons_held().size() == all;
        }
        // A moment with the last one.
        for (int i = 0; everyWeapon && i < 3 * STEPS_PER_SECOND; ++i) weapons.step();
    }
    if (!everyWeapon) {
        std::fprintf(stderr, "make_replays: no run met every weapon\n");
        return 1;
    }
    if (!write(out + "every-weapon.replay")) return 1;

    replay_bot::build_world(see, 3003);
    replay_bot::Bot mortal(3003);
    mortal.start_clock();
    begin_run_recording(PACE_STEADY);
    for (int i = 0; game.gameOver == 0; ++i) {
        if (i == 20 * 60 * STEPS_PER_SECOND) {
            std::fprintf(stderr, "make_replays: no game over after 20 minutes\n");
            return 1;
        }
        mortal.step();
    }
    for (int i = 0; i < 8 * STEPS_PER_SECOND; ++i) mortal.step();
    return write(out + "game-over.replay") ? 0 : 1;
}
