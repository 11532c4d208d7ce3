// Key events that fall between two frames: the xdotool command runs, then the window is moved,
// which the X server queues behind the command's key events; the window events are pumped
// (without taking a keyboard view) until the move arrives, so every key event of the command
// has been dispatched before the next frame's view is taken.
#pragma once

#include <string>

#include "tests/support/x_session.h"
#include "windows/windows.h"

namespace xtest {

// False when xdotool failed or the move did not arrive within about five seconds.
inline bool keys_between_frames(unsigned long window, const std::string& xdotoolArgs) {
    static int shift = 0;
    shift = (shift + 1) % 2;
    if (status("xdotool " + xdotoolArgs) != 0) return false;
    const std::string move = "xdotool windowmove " + std::to_string(window) + " " +
                             std::to_string(10 + shift * 20) + " 10";
    if (status(move) != 0) return false;
    for (int i = 0; i < 250; ++i)
        if (window_event(20) == EVENT_MOVED) return true;
    return false;
}

}  // namespace xtest
