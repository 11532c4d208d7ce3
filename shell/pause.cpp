#include "shell/pause.h"

#include <string>

#include "audio/mixer.h"
#include "display/canvas.h"
#include "display/screen.h"
#include "input/keyboard.h"
#include "shell/game_loop.h"
#include "shell/messages.h"
#include "system/clock.h"
#include "windows/windows.h"
#include "world/game_state.h"

namespace {

struct Pause {
    bool paused = false;     // by P or the focus loss
    bool hidden = false;     // the window is minimised or hidden
    bool redraw = false;     // the paused picture must be drawn again
    bool holding = false;    // the clock and the sounds are held
    bool forgiving = false;  // a dialog of the game's own has the focus or just had it
};

Pause held;

// Holds the clock and the sounds on the first held pass, lets them go on the last.
void hold(bool on) {
    if (on == held.holding) return;
    held.holding = on;
    if (on) {
        hold_clock();
        pause_sounds(1);
    } else {
        release_clock();
        pause_sounds(0);
    }
}

// The centre box with the pause text, drawn by the message box's own routine; the run's own
// message, half typed or not, is kept as it is for when the run goes on.
void draw_pause_box() {
    const std::string text = game.messageText;
    const int length = game.messageLength;
    const int shown = game.messageShown;
    game.messageText = PAUSE_TEXT;
    game.messageLength = int(game.messageText.size());
    game.messageShown = game.messageLength;
    if (begin_drawing(screen_canvas())) {
        draw_message_box();
        end_drawing();
    }
    game.messageText = text;
    game.messageLength = length;
    game.messageShown = shown;
}

// The run as it stood, the pause box over it.
void draw_paused_picture() {
    if (draw_world_picture()) draw_pause_box();
    flip_screen();
}

void take_held_event(int code) {
    if (code != EVENT_CLOSE_BOX && current_event_window() < 0) return;
    switch (code) {
        case EVENT_CLOSE_BOX:
            game.quitRequested = 1;
            break;
        case EVENT_HIDDEN:
        case EVENT_MINIMISED:
            held.hidden = true;
            break;
        case EVENT_SHOWN:
        case EVENT_RESTORED:
        case EVENT_MAXIMISED:
            held.hidden = false;
            held.redraw = true;
            break;
        case EVENT_REPAINT:
        case EVENT_RESIZED:
        case EVENT_FOCUS:
            held.redraw = true;
            break;
        default:
            break;
    }
}

}  // namespace

void forgive_focus_loss() {
    held.forgiving = true;
}

bool run_held() {
    return held.paused || held.hidden;
}

bool run_paused() {
    return held.paused;
}

void toggle_pause() {
    if (held.paused) {
        held.paused = false;
        return;
    }
    held.paused = true;
    held.redraw = true;
}

void note_window_event(int code) {
    // Only the game's window counts; the colour picker's own window comes and goes.
    if (current_event_window() < 0) return;
    if (code == EVENT_FOCUS) held.forgiving = false;
    if (code == EVENT_UNFOCUSED) {
        // A loss that is already over, or one to a dialog of the game's own, does not pause.
        if (!held.paused && !held.forgiving && !window_has_focus(current_event_window()))
            toggle_pause();
    } else if (code == EVENT_HIDDEN || code == EVENT_MINIMISED) {
        held.hidden = true;
    } else if (code == EVENT_SHOWN || code == EVENT_RESTORED || code == EVENT_MAXIMISED) {
        // Hidden and shown again before the run was held: it goes on.
        held.hidden = false;
    }
}

void run_held_pass() {
    hold(true);
    // Nothing is drawn while nothing can be seen; a picture still owed waits for the window.
    const bool drawNow = held.paused && !held.hidden && held.redraw;
    if (drawNow) {
        held.redraw = false;
        draw_paused_picture();
    }
    for (int code = window_event(drawNow ? 0 : HELD_WAIT_MS); code != EVENT_NONE;
         code = poll_window_event())
        take_held_event(code);

    examine_keyboard();
    if (key_released(KEY_P) && !held.hidden) held.paused = false;
    if (key_down(KEY_ESCAPE)) game.quitRequested = 1;
    if (!run_held()) hold(false);
}
