// What the replays cost, on the real tables, sprites and level, without a screen:
// - BM_WorldStep/0 and /1: one world step as the loop runs it (run_world_step), 300,000 of them
//   after 600, without and with the run being recorded (run them interleaved, with
//   --benchmark_enable_random_interleaving); the input changes every 20 steps and the clock
//   advances as at the steady pace, so the recording writes what a played run writes. The two
//   do the same steps with the same world; the difference is the recording's share of a step.
// - BM_KeepRun: the end of a three-minute recorded run: the world's digest and the file's bytes
//   (recorded_run, encode_replay), as R, W or quitting make them before writing.
// - BM_VerifyReplay: --verify's work on tests/replays/game-over.replay (3314 steps), the world
//   built and the steps run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/game_folder.h"
#include "shell/game_loop.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/replay_file.h"
#include "shell/replay_recorder.h"
#include "shell/replay_run.h"
#include "shell/world_start.h"
#include "system/files.h"
#include "system/random.h"
#include "world/game_state.h"

namespace {

std::string see_folder() {
    return (game_folder() / "see").string();
}

void start_world() {
    reset_game_state();
    init_messages();
    build_world_without_screen(see_folder());
    game.immortal = 1;
    game.audioAvailable = game.soundOn = game.musicOn = 1;
    game.musicLength = 96050;
    random_seed(42);
    game.now = 1000;
    load_level();
    game.runStartTime = game.now;
}

// The step after `count` steps: keys changing every 20 steps, the clock at 75 steps a second.
FrameInput input_of(int64_t count) {
    FrameInput in{};
    const int keys = int(count / 20 % 4);
    in.steering.right = keys != 3;
    in.steering.up = keys == 1;
    in.steering.down = keys == 2;
    in.steering.verticalReleased = count % 20 == 0;
    in.fire = keys >= 2;
    in.now = int32_t(1000 + count * 1000 / 75);
    return in;
}

void BM_WorldStep(benchmark::State& state) {
    start_world();
    int64_t count = 0;
    for (; count < 600; ++count) {
        run_world_step(input_of(count));
    }
    if (state.range(0)) begin_run_recording(PACE_STEADY);
    for (auto _ : state) {
        run_world_step(input_of(count++));
    }
    stop_run_recording();
}
BENCHMARK(BM_WorldStep)->Arg(0)->Arg(1)->Iterations(300000);

void BM_KeepRun(benchmark::State& state) {
    start_world();
    begin_run_recording(PACE_STEADY);
    for (int64_t count = 0; count < 75 * 180; ++count) {
        run_world_step(input_of(count));
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = encode_replay(recorded_run());
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    stop_run_recording();
    state.counters["file_bytes"] = double(bytes);
    state.counters["objects"] = game.worldObjects.count();
}
BENCHMARK(BM_KeepRun)->Unit(benchmark::kMicrosecond);

void BM_VerifyReplay(benchmark::State& state) {
    std::string bytes;
    const std::string path = std::string(SF_SOURCE_DIR) + "/tests/replays/game-over.replay";
    if (read_whole_file(path, REPLAY_MAX_FILE_BYTES, &bytes) != WHOLE_FILE_READ) {
        state.SkipWithError(("no " + path).c_str());
        return;
    }
    bool matched = true;
    for (auto _ : state) {
        std::string error;
        matched = verify_replay_bytes(bytes, see_folder(), &error).matched && matched;
    }
    if (!matched) state.SkipWithError("the replay did not match");
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond);

}  // namespace
