// One frame of the world as the loop runs it, on the real tables, sprites and level:
// - BM_WorldFrame: the world update and the game's drawing of a frame (both passes, the score
//   and a centre message) with the frame presented, after N frames of a run, on a real screen
//   (needs DISPLAY: an X server with GLX, e.g. Xvfb with Mesa's software GL);
// - BM_WorldUpdateAfterRun: the world update alone after a run of N frames, so that the growth
//   of the cost with the distance flown (objects left behind the view) shows.
// The balloon is immortal and touches are tested but not applied (a touch would throw the
// view back), so that the run goes on forward as a long run does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_screen.h"
#include "bench/game_folder.h"
#include "display/canvas.h"
#include "display/screen.h"
#include "display/sprite.h"
#include "shell/game_loop.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/startup.h"
#include "shell/world_start.h"
#include "system/random.h"
#include "world/game_state.h"
#include "world/world_drawing.h"
#include "world/world_frame.h"

namespace {

// The game's start-up from the balloon template on, in the game folder; sprites only with a
// screen.
void start_world(bool withScreen) {
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(game_folder());
    reset_game_state();
    if (withScreen) {
        game.balloonColour = 0x30A0F0;
        load_world_sprites();
        load_hud_font();
        build_world(sprite_width(0), sprite_height(0));
    } else {
        build_world_without_screen("./see");
    }
    game.immortal = 1;
    random_seed(42);
    load_level();
    // A fixed clock, not the machine's: the beat and the animation, and with them the random
    // draws of the sky, then fall on the same frames in every run.
    game.runStartTime = 100000;
    game.now = game.runStartTime;
    std::filesystem::current_path(back);
}

// The world's steps of one frame, 16 ms after the last, no key held; the touch consequences
// that follow them in the game are left out.
void world_update() {
    FrameInput input{};
    input.now = game.now + 16;
    update_world(input);
}

// The frame's drawing as the game does it: sky, flat pass with the score, sprite pass, and a
// centre message, which real frames show more often than not; then the frame is presented.
void draw_frame() {
    if (game.messageText.empty()) show_message(ENCOURAGEMENTS[8]);
    game.messageEndTime = game.now + 1000;  // the message stays up, fully typed or not
    if (draw_world_picture()) draw_message();
    flip_screen();
}

void BM_WorldFrame(benchmark::State& state) {
    if (!open_bench_screen()) {
        state.SkipWithError("needs an X server with GLX in DISPLAY");
        return;
    }
    start_world(true);
    // 600 frames: past the intro with the level in view; more: a long run behind the view.
    for (int64_t i = 0; i < state.range(0); ++i) world_update();
    for (auto _ : state) {
        world_update();
        draw_frame();
    }
    state.counters["objects"] = game.worldObjects.count();
    state.counters["cameraX"] = game.cameraX;
}
// CPU time of the whole process: llvmpipe rasterises on threads of its own.
BENCHMARK(BM_WorldFrame)
    ->Arg(600)
    ->Arg(30000)
    ->Arg(1000000)
    ->Iterations(300)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

void BM_WorldUpdateAfterRun(benchmark::State& state) {
    start_world(false);
    for (int64_t i = 0; i < state.range(0); ++i) world_update();
    for (auto _ : state) world_update();
    state.counters["objects"] = game.worldObjects.count();
    state.counters["cameraX"] = game.cameraX;
}
// A fixed number of measured frames, so that each figure belongs to its distance.
BENCHMARK(BM_WorldUpdateAfterRun)
    ->Arg(600)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
