// Host events (SDL2), one at a time, translated into the few kinds the window and keyboard
// modules act on. Key events carry the game's key code (see keymap.h); presses and releases of
// modifier keys arrive as modifier changes with the new mask. Key repeats are "other" events.
#pragma once

#include <cstdint>

#include "platform/video.h"

enum class HostEventKind {
    Other,             // dispatched, but of no meaning to the game
    QuitRequest,       // the desktop asks the program to quit
    KeyDown,           // keyCode set
    KeyUp,             // keyCode set
    ModifiersChanged,  // modifiers set
    WindowClose,       // the close box was clicked
    WindowExposed,     // the content needs drawing
    WindowMoved,
    WindowResized,
    WindowFocused,
    WindowUnfocused,  // the window lost the keyboard focus
    WindowHidden,     // unmapped: nothing of it can be seen
    WindowShown,
    WindowMinimised,
    WindowMaximised,
    WindowRestored,
};

struct HostEvent {
    HostEventKind kind = HostEventKind::Other;
    HostWindow window = 0;  // 0 when the event concerns no window
    int keyCode = -1;
    uint32_t modifiers = 0;
};

// Takes at most one host event: timeoutMs 0 does not wait, a negative timeout waits without
// limit. Returns false when none arrived.
bool next_host_event(int timeoutMs, HostEvent* event);

// Sends a quit request into the host's event queue, as the desktop would.
void post_host_quit_request();
