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
#include "system/clock.h"
#include "system/quit_signals.h"
#include "windows/windows.h"
#include "world/collisions.h"
#include "world/game_state.h"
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
    // A touch has its consequences once per frame, however many objects were touched; the
    // run ends when health runs out.
    if (apply_touch()) enter_game_over();
    update_retry_prompt();
    if (game.gameOver == 0) update_distance();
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
    if (draw_world_picture()) draw_message();
}

void run_frame() {
    // Window events first (a full screen has none of its own), so the close box and the keys
    // pressed since the last frame count in this one.
    if (game.windowed) pump_window_events();

    // Input, read once for the whole frame.
    refresh_input_devices();
    const FrameInput input = read_frame_input();

    // The world's steps and what follows from them.
    update_frame(input);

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

void run_frame_loop() {
    // A termination signal ends the game as Escape does, through the quit path.
    // A paused or hidden run waits for events instead of running frames.
    while (game.quitRequested == 0 && quit_signal_arrived() == 0) {
        if (run_held())
            run_held_pass();
        else
            run_frame();
    }
}
