// Key events that fall between two frames: xdotool sends the keys, then moves the window, which
// the X server queues behind the keys' events; the window events are pumped (without taking a
// keyboard view) until the move arrives, so every key event has been dispatched before the next
// frame's view is taken.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/desktop.h"
#include "windows/windows.h"

namespace harness {

// xdotoolArgs: xdotool's arguments separated by spaces ("keydown shift key f keyup shift").
// False when xdotool failed or the move did not arrive within about five seconds.
inline bool keys_between_frames(const Desktop& desktop, unsigned long window,
                                const std::string& xdotoolArgs) {
    static int side = 0;
    side = 1 - side;  // a new place every time, so that every move is a move
    std::vector<std::string> argv{"xdotool"};
    std::istringstream words(xdotoolArgs);
    for (std::string w; words >> w;) argv.push_back(w);
    argv.insert(argv.end(),
                {"windowmove", std::to_string(window), std::to_string(10 + side * 20), "10"});
    if (desktop.tool(argv).status != 0) return false;
    for (int i = 0; i < 250; ++i)
        if (window_event(20) == EVENT_MOVED) return true;
    return false;
}

}  // namespace harness
