// The steady pace's pictures on a simulated display, on the real tables and level: the game's
// own steady frame and pass (tests/support/fake_pace_host.h) with a present that waits for the
// refresh of a 60 Hz or 144 Hz display, from six seconds into the first run (the view scrolling
// at its full speed) for another six. Each iteration is one display frame; the counters are
// how far the drawn balloon moved across the landscape from one frame to the next:
// - moved_px: the mean move per frame;
// - jitter_px: the spread (standard deviation) of those moves, as drawn between the last two
//   steps;
// - jitter_last_step_px: the same for the pictures of the last step alone (what the steady
//   pace would show without drawing between steps).
// The world's steps and the pictures' positions are the same for both figures; only what is
// drawn differs. No screen: the frame's drawing does nothing, so the time is the steps' and the
// loop's alone.
// BM_RememberStepStart: what keeping the positions before a frame's last step costs after a run
// of N steps (every object, shot and string point; objects left behind the view included).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "bench/game_folder.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/world_start.h"
#include "system/random.h"
#include "tests/support/fake_pace_host.h"
#include "world/game_state.h"
#include "world/picture_blend.h"

namespace {

using harness::FakePaceHost;

// The world from start-up's tables and level, immortal, the random numbers from one seed.
void start_world() {
    reset_game_state();
    build_world_without_screen((game_folder() / "see").string());
    init_messages();
    random_seed(42);
    game.immortal = 1;
    load_level();
    forget_step_start();
}

double spread(const std::vector<double>& moves, double* mean) {
    double sum = 0, squares = 0;
    for (double m : moves) sum += m;
    *mean = sum / double(moves.size());
    for (double m : moves) squares += (m - *mean) * (m - *mean);
    return std::sqrt(squares / double(moves.size()));
}

void BM_SteadyPictures(benchmark::State& state) {
    start_world();
    FakePaceHost& host = FakePaceHost::current();
    host = FakePaceHost{};
    host.rate = int(state.range(0));
    host.now = 1'000'000;
    game.runStartTime = int32_t(host.now / 1000);
    StepSchedule schedule;
    FakePaceHost::play(schedule, 6);

    const SteadyDriver driver = FakePaceHost::driver();
    std::vector<double> drawn, lastStep;
    double drawnBefore = drawn_balloon().worldX, lastBefore = game.balloonWorldX;
    for (auto _ : state) {
        run_steady_pass(schedule, driver);
        const double x = drawn_balloon().worldX, last = game.balloonWorldX;
        drawn.push_back(x - drawnBefore);
        lastStep.push_back(last - lastBefore);
        drawnBefore = x;
        lastBefore = last;
    }
    double mean = 0, lastMean = 0;
    state.counters["jitter_px"] = spread(drawn, &mean);
    state.counters["moved_px"] = mean;
    state.counters["jitter_last_step_px"] = spread(lastStep, &lastMean);
    forget_step_start();
}
// Six seconds of frames at each rate.
BENCHMARK(BM_SteadyPictures)->Arg(60)->Iterations(360)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyPictures)->Arg(144)->Iterations(864)->Unit(benchmark::kMicrosecond);

void BM_RememberStepStart(benchmark::State& state) {
    start_world();
    // The world's steps alone: touches are found but not applied, so the run flies on as a
    // long run does (as in BM_WorldUpdateAfterRun).
    FrameInput input{};
    input.now = game.runStartTime;
    for (int64_t i = 0; i < state.range(0); ++i) {
        input.now += 13;
        update_world(input);
    }
    for (auto _ : state) remember_step_start();
    forget_step_start();
    state.counters["objects"] = game.worldObjects.count();
}
BENCHMARK(BM_RememberStepStart)->Arg(600)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
