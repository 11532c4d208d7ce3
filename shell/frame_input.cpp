/*
 * Combines the arrow keys, the fire key and pad 0 into one FrameInput. refresh_input_devices has
 * to run first, because it stores the pad count in game.joystickCount, which the readers test
 * before they ask for any stick or button. The pad only adds to the keys: holding Left while the
 * stick points right sets both left and right.
 */
#include "shell/frame_input.h"

#include "input/joystick.h"
#include "input/keyboard.h"
#include "system/clock.h"
#include "world/game_state.h"

namespace {

SteeringInput read_steering() {
    SteeringInput in{};
    in.left = key_down(KEY_LEFT);
    in.right = key_down(KEY_RIGHT);
    if (game.joystickCount != 0) {
        if (joystick_x(0) == -1) {
            in.left = true;
        } else if (joystick_x(0) == 1) {
            in.right = true;
        }
    }
    // Only the keys report a release; a stick that returns to the centre sets nothing here.
    in.horizontalReleased = key_released(KEY_LEFT) || key_released(KEY_RIGHT);

    in.up = key_down(KEY_UP);
    in.down = key_down(KEY_DOWN);
    if (game.joystickCount != 0) {
        if (joystick_y(0) == -1) {
            in.up = true;
        } else if (joystick_y(0) == 1) {
            in.down = true;
        }
    }
    in.verticalReleased = key_released(KEY_UP) || key_released(KEY_DOWN);
    return in;
}

// Control, or button 1 or 2 of game pad 0.
bool read_fire() {
    if (key_down(KEY_CONTROL)) return true;
    if (game.joystickCount != 0) return joystick_button(0, 1) == 1 || joystick_button(0, 2) == 1;
    return false;
}

}  // namespace

void refresh_input_devices() {
    examine_keyboard();
    game.joystickCount = update_joysticks();
    if (game.joystickCount != 0) read_joystick(0);
}

FrameInput read_frame_input() {
    FrameInput in{};
    const SteeringInput steering = read_steering();
    if (balloon_is_steered()) in.steering = steering;
    in.fire = read_fire();
    in.now = elapsed_ms();
    return in;
}
