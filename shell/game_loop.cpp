#include "shell/game_loop.h"

#include <cmath>

#include "display/canvas.h"
#include "display/screen.h"
#include "display/transformed_sprite.h"
#include "input/joystick.h"
#include "input/keyboard.h"
#include "platform/quit_signals.h"
#include "shell/game_over.h"
#include "shell/hud.h"
#include "shell/keys.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "system/clock.h"
#include "system/random.h"
#include "windows/windows.h"
#include "world/balloon.h"
#include "world/camera.h"
#include "world/collisions.h"
#include "world/game_state.h"
#include "world/objects_update.h"
#include "world/shots.h"
#include "world/weapons.h"
#include "world/world_drawing.h"

namespace {

constexpr int BEAT_MS = 500;

// Three draws of random(1), again while all three are 0: one of seven pale colours, each
// component 205 or 255, never all 205.
void choose_sky_tints() {
    int a, b, c;
    do {
        a = random_int(1);
        b = random_int(1);
        c = random_int(1);
    } while (a == 0 && b == 0 && c == 0);
    game.skyTint1 = a * 50 + 205;
    game.skyTint2 = b * 50 + 205;
    game.skyTint3 = c * 50 + 205;
}

}  // namespace

void pump_window_events() {
    // Only the close box ends the game here; menu commands, the desktop's quit request among
    // them, are left unanswered (Escape, the close box and Shift+F are the ways out).
    for (int code; (code = poll_window_event()) != EVENT_NONE;)
        if (code == EVENT_CLOSE_BOX) game.quitRequested = 1;
}

void update_clock_and_beat() {
    game.now = elapsed_ms();
    int t = (game.now - game.musicStartTime) % BEAT_MS;
    if (t < 0) t += BEAT_MS;
    float oldPhase = game.beatPhase;
    game.beatPhase = float(t) / float(BEAT_MS);
    if (game.intro == 0 && game.beatPhase < oldPhase) choose_sky_tints();
}

int sky_colour() {
    if (game.intro == 1) return 0xFFFFFF;
    float b = 1.0f - game.beatPhase * 0.1f;
    return int(std::rint(float(game.skyTint1) * b)) +
           int(std::rint(float(game.skyTint2) * b)) * 256 +
           int(std::rint(float(game.skyTint3) * b)) * 65536;
}

void run_frame() {
    // 1. Window events (a full screen has none of its own).
    if (game.windowed) pump_window_events();

    // 2. Input.
    examine_keyboard();
    if (game.joystickCount != 0) read_joystick(0);

    // 3. The intro, or steering and moving the balloon.
    update_intro_or_steering();

    // 4. Camera; the world grows when it passes the spawn mark.
    update_camera();

    // 5. Balloon tilt, wobble and world position.
    update_balloon_pose();

    // 6. Firing, only while playing.
    if (game.intro == 0 && game.gameOver == 0) update_firing();

    // 7. Shots fly and hit; the string follows the balloon and loses its points after a hit.
    update_shots();
    update_string();
    shorten_string();

    // 8. Clock and beat.
    update_clock_and_beat();

    // 9. World objects: activation, movement, animation, pickups and touching.
    update_world_objects();

    // 10. The consequences of a touch; the run ends when health runs out.
    if (apply_touch()) enter_game_over();

    // 11. The retry prompt after the game is over.
    update_retry_prompt();

    // 12. Distance and record.
    if (game.gameOver == 0) update_distance();

    // 13. Sky.
    clear_screen(sky_colour());

    // 14. Flat drawing pass: backdrop and ground strip, texts, the string.
    if (begin_drawing(screen_canvas())) {
        draw_backdrop();
        draw_score_text();
        draw_version_text();
        draw_world_flat();
        end_drawing();
    }

    // 15. Transformed-sprite pass: balloon, held weapon, objects, shots; then the centre
    // message, which waits for a frame whose sprite pass could start.
    if (begin_transformed_pass()) {
        draw_world_sprites();
        end_transformed_pass();
        draw_message();
    }

    // 16. Present; F12 saves what was just shown.
    flip_screen();
    handle_screenshot_key();

    // 17. Keys: R, S, M, Shift+F, Shift+I, Space, C, Escape.
    handle_keys();

    // 18. A fixed pause per frame.
    delay_ms(10);
}

void run_frame_loop() {
    // A termination signal ends the game as Escape does, through the quit path.
    while (game.quitRequested == 0 && quit_signal_received() == 0) run_frame();
}
