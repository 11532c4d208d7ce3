// The canvas passes of a frame with a centre message, drawn by the game's own pass functions on
// a real screen (needs DISPLAY: an X server with GLX, e.g. Xvfb with Mesa's software GL),
// beside the plain round trip they are held to, all in one run:
// - BM_BareRoundTrip: one bare 640 x 480 read-back, upload and quad of a cleared screen;
// - BM_PassesWithMessage: the flat pass and the message pass of a frame in play;
// - BM_PassesWithMessageFullRoundTrip: the same passes, each reading and writing the whole
//   screen (what they cost before they read and wrote only what they touch);
// - BM_MessagePass: the message pass alone, on the frame left by the one before.
// GL's rasteriser threads do part of the work, so the CPU figures are the whole process's, and
// every iteration waits until the GL has finished.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_screen.h"
#include "bench/game_folder.h"
#include "display/canvas.h"
#include "display/screen.h"
#include "platform/gl_draw.h"
#include "shell/game_loop.h"
#include "shell/messages.h"
#include "tests/support/screen_run.h"
#include "world/game_state.h"

namespace {

// A screen, the world as start-up builds it with its sprites and font, 400 frames into play,
// the score in its record frame and a whole centre message showing. Once per program.
bool start_scene() {
    static int state = 0;
    if (state != 0) return state == 1;
    state = -1;
    if (!open_bench_screen()) return false;
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(game_folder());
    harness::start_screen_run();
    std::filesystem::current_path(back);
    harness::play_frames(400);
    show_message("I'll never forget you!");
    game.messageShown = game.messageLength;
    game.newRecord = 1;
    state = 1;
    return true;
}

void BM_BareRoundTrip(benchmark::State& state) {
    if (!start_scene()) {
        state.SkipWithError("needs an X server with GLX in DISPLAY");
        return;
    }
    use_full_screen_round_trip(true);
    for (auto _ : state) {
        clear_screen(sky_colour());
        if (begin_drawing(screen_canvas())) end_drawing();
        gl_finish();
    }
    use_full_screen_round_trip(false);
}

void passes(benchmark::State& state, bool fullRoundTrip) {
    if (!start_scene()) {
        state.SkipWithError("needs an X server with GLX in DISPLAY");
        return;
    }
    use_full_screen_round_trip(fullRoundTrip);
    for (auto _ : state) {
        clear_screen(sky_colour());
        draw_flat_pass();
        draw_message();
        gl_finish();
    }
    use_full_screen_round_trip(false);
}

void BM_PassesWithMessage(benchmark::State& state) {
    passes(state, false);
}

void BM_PassesWithMessageFullRoundTrip(benchmark::State& state) {
    passes(state, true);
}

void BM_MessagePass(benchmark::State& state) {
    if (!start_scene()) {
        state.SkipWithError("needs an X server with GLX in DISPLAY");
        return;
    }
    clear_screen(sky_colour());
    draw_flat_pass();
    for (auto _ : state) {
        draw_message();
        gl_finish();
    }
}

BENCHMARK(BM_BareRoundTrip)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassesWithMessage)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PassesWithMessageFullRoundTrip)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MessagePass)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
