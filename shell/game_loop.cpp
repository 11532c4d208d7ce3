#include "shell/game_loop.h"

#include <cmath>

#include "display/canvas.h"
#include "display/screen.h"
#include "display/transformed_sprite.h"
#include "shell/frame_input.h"
#include "shell/game_over.h"
#include "shell/hud.h"
#include "shell/keys.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/pause.h"
#include "shell/replay_player.h"
#include "shell/replay_recorder.h"
#include "system/clock.h"
#include "system/program.h"
#include "system/quit_signals.h"
#include "windows/windows.h"
#include "world/collisions.h"
#include "world/game_state.h"
#include "world/picture_blend.h"
#include "world/world_drawing.h"
#include "world/world_frame.h"

void pump_window_events() {
    // Only the close box ends the game here; menu commands, the desktop's quit request among
    // them, are left unanswered (Escape, the close box and Shift+F are the ways out).
    for (int code; (code = poll_window_event()) != EVENT_NONE;) {
        if (code == EVENT_CLOSE_BOX) game.quitRequested = 1;
        note_window_event(code);  // losing the focus pauses; a hidden window holds the run
    }
}

int sky_colour() {
    if (game.intro == 1) return 0xFFFFFF;
    float b = 1.0f - game.beatPhase * 0.1f;
    return int(std::rint(float(game.skyTint1) * b)) +
           int(std::rint(float(game.skyTint2) * b)) * 256 +
           int(std::rint(float(game.skyTint3) * b)) * 65536;
}

void update_frame(const FrameInput& input) {
    update_world(input);
    // A touch has its consequences once per step, however many objects were touched; the
    // run ends when health runs out.
    if (apply_touch()) enter_game_over();
    update_retry_prompt();
    if (game.gameOver == 0) update_distance();
}

void run_world_step(const FrameInput& input) {
    // The run's recording takes every step as it comes (nothing while none is made).
    record_step(input);
    update_frame(input);
    slide_score_text();
    recycle_backdrop();
    update_message();
}

void draw_flat_pass() {
    if (begin_drawing(screen_canvas())) {
        draw_backdrop();
        draw_score_text();
        draw_version_text();
        draw_world_flat();
        end_drawing();
    }
}

bool draw_world_picture() {
    // Sky.
    clear_screen(sky_colour());

    // Flat drawing pass: backdrop and ground strip, texts, the string.
    draw_flat_pass();

    // Transformed-sprite pass, over the flat one: balloon, held weapon, objects, shots.
    if (!begin_transformed_pass()) return false;
    draw_world_sprites();
    end_transformed_pass();
    return true;
}

void draw_frame() {
    // Sky, flat pass, transformed-sprite pass; then the centre message, which waits for a
    // frame whose sprite pass could start.
    if (draw_world_picture()) {
        draw_message();
        draw_watch_hint();
    }
}

void run_frame() {
    // Window events first (a full screen has none of its own), so the close box and the keys
    // pressed since the last frame count in this one.
    if (game.windowed) pump_window_events();

    // Input, read once for the whole frame.
    refresh_input_devices();
    const FrameInput input = read_frame_input();

    // The world's step and what follows from it.
    run_world_step(input);

    // The picture: sky, flat pass, transformed-sprite pass and centre message.
    draw_frame();

    // Present; F12 saves what was just shown.
    flip_screen();
    handle_screenshot_key();

    // Keys after the frame is shown, so a new run or a quit starts from a whole frame: R, S, M,
    // Shift+F, Shift+I, Space, C, Escape, P.
    handle_keys();

    // A fixed pause per frame: the game's pace is one step per frame.
    delay_ms(10);
}

void run_steady_frame(StepSchedule& schedule, int64_t nowUs) {
    if (game.windowed) pump_window_events();

    // The devices' view is taken only by a frame that steps, so a key tapped during frames
    // without a step is still seen by the next step; the steps of one frame share it.
    // The first frame of all takes one step before the schedule starts, as a classic frame
    // does: until then the world has not placed the balloon, and the picture has its string
    // but not the balloon. Its clock is this frame's reading, as the steps' clocks are theirs.
    if (!schedule.primed) {
        refresh_input_devices();
        FrameInput input = read_frame_input();
        input.now = int32_t(uint32_t(uint64_t(nowUs / 1000)));
        run_world_step(input);
        handle_keys();
    }
    const int due = steps_due(schedule, nowUs);
    if (due > 0) refresh_input_devices();
    for (int i = 0; i < due && game.quitRequested == 0 && !run_held(); ++i) {
        FrameInput input = read_frame_input();
        input.now = begin_step(schedule);
        // The picture is drawn between the world before the frame's last step and after it.
        if (i == due - 1) remember_step_start();
        const int runs = game.runCount;
        run_world_step(input);
        // Keys after each step, as after each frame of the classic pace.
        handle_keys();
        if (game.runCount != runs) forget_step_start();
    }

    set_blend_weight(picture_weight(schedule, nowUs));
    draw_frame();
}

namespace {

// The desktop's present: F12 saves what was just shown.
void present_frame() {
    flip_screen();
    handle_screenshot_key();
}

// The steady pace's schedule, kept from one pass of the loop to the next.
StepSchedule steadySchedule;

// Frames at the display's rate where presenting waits for it, as the browser's frames always
// come (it calls each pass from its animation frames); otherwise a frame when the next step is due,
// sleeping in between. Made on the first steady pass.
const SteadyDriver& steady_driver() {
    static const SteadyDriver driver{
        .clock_us = elapsed_us,
        .run_frame = run_steady_frame,
        .present = present_frame,
        .sleep_us = delay_us,
        .presentWaits = set_screen_sync(true) || frames_paced_by_host()};
    return driver;
}

}  // namespace

ReplayPace game_pace() {
    return game.steadyPace ? PACE_STEADY : PACE_CLASSIC;
}

bool run_loop_pass() {
    // A termination signal ends the game as Escape does, through the quit path.
    if (game.quitRequested != 0 || quit_signal_arrived() != 0) return false;
    // A paused or hidden run waits for events instead of running frames; the held clock
    // stands still, so the steady schedule sees no time pass while held.
    if (run_held())
        run_held_pass();
    else if (game.steadyPace)
        run_steady_pass(steadySchedule, steady_driver());
    else
        run_frame();
    return true;
}

void run_frame_loop() {
    while (run_loop_pass()) {
    }
}
