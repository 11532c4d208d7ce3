// Windows and the window event pump.
//
// A window is opened under a number (or -1 for a new handle) with a position, a content size, a
// title and flags; its host window is handed to the screen, which draws into it. The pump takes
// at most one host event per call, dispatches it (key events go to the keyboard's handler) and
// answers with an event code. Callers that want to empty the queue pump until it returns 0.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "display/registry.h"

// Event codes of the pump.
inline constexpr int EVENT_NONE = 0;        // nothing happened within the timeout
inline constexpr int EVENT_OTHER = -1;      // an event of no meaning to the program
inline constexpr int EVENT_MENU = 1;        // menu command; data -1 is the quit request
inline constexpr int EVENT_CLOSE_BOX = 2;   // the close box was clicked; the window stays
inline constexpr int EVENT_REPAINT = 4;     // the content must be drawn
inline constexpr int EVENT_MOVED = 5;       // moved or zoomed
inline constexpr int EVENT_RESIZED = 6;     // resize finished (queued after a zoom)
inline constexpr int EVENT_FOCUS = 7;       // became the focus (queued)
inline constexpr int EVENT_UNFOCUSED = 8;   // lost the keyboard focus
inline constexpr int EVENT_HIDDEN = 9;      // no longer shown at all (unmapped)
inline constexpr int EVENT_SHOWN = 10;      // shown again after being hidden
inline constexpr int EVENT_MINIMISED = 12;  // collapsed
inline constexpr int EVENT_MAXIMISED = 13;  // zoomed or expanded into its standard state
inline constexpr int EVENT_RESTORED = 14;   // zoomed or expanded, not in its standard state

// Window flags of open_window.
inline constexpr int WINDOW_HIDDEN = 0x1;
inline constexpr int WINDOW_RESIZABLE = 0x2;
inline constexpr int WINDOW_CLOSE_BOX = 0x4;
inline constexpr int WINDOW_ZOOM_BOX = 0x10;
inline constexpr int WINDOW_COLLAPSE_BOX = 0x20;
inline constexpr int WINDOW_CENTRED = 0x40;
inline constexpr int WINDOW_BORDERLESS = 0x80;
inline constexpr int WINDOW_CENTRED_TOO = 0x100;
inline constexpr int WINDOW_START_ZOOMED = 0x200;
inline constexpr int WINDOW_START_COLLAPSED = 0x400;
inline constexpr int WINDOW_TOOL = 0x800;
inline constexpr int WINDOW_NOT_CONTAINER = 0x1000;

// A position of -65535 for x or y places the window at (50, 50).
inline constexpr int WINDOW_DEFAULT_POSITION = -65535;

// Creates the event queue and the window table; run once at start-up, the event queue before
// any sound or game pad starts: it also keeps the default effect of SIGINT and SIGTERM (the
// process ends) instead of turning them into quit requests, which the game ignores.
void init_event_queue();
void init_windows();
// Connects to the desktop's display ahead of the first window. Start-up runs it after the event
// queue and before any sound or game pad starts, while the program has no other thread (see
// video_start_for_keys). Nothing is reported: without a display the first window fails to open
// as it would have.
void connect_to_desktop();

// Opens a window with a content area of width x height (at least 1 x 1). Returns the handle for
// number -1, otherwise the host window (non-zero); 0 on failure. A window already at the number
// is closed first. Titles are ISO Latin-1.
ObjectId open_window(ObjectId number, int x, int y, int width, int height, const std::string& title,
                     int flags);
// Closes the window and drops its queued events. Nothing for a number without a window.
void close_window(ObjectId number);
// The host window, or 0.
uint32_t window_handle(ObjectId number);
// True while the window has the keyboard focus (0 for a number without a window).
int window_has_focus(ObjectId number);
// Closes every window.
void end_windows();

// Makes the program's windows the front ones.
void bring_to_front();

// Switches between full screen and the window in place, the program going on, where the host
// does that (the browser: the page's full screen). 0 where it does not, so the program must
// open its screen again in the other mode itself (the desktop).
int toggle_full_screen_in_place();

// Pumps one event: timeout 0 does not wait, a negative timeout waits without limit, otherwise
// it waits up to timeout milliseconds. Returns the event code.
int window_event(int timeout);
int poll_window_event();  // window_event(0)

// The data and window of the event the last pump call produced (its code is what the pump
// returned).
int current_event_data();
ObjectId current_event_window();  // -1 for none

// Appends an event to the queue, unless it equals the newest queued event in all four fields.
void queue_window_event(int code, int data, ObjectId window, int extra);
// Number of queued events (for diagnostics and tests).
int queued_window_events();

// The keyboard's handler for the host's key events; it runs inside the pump.
enum class KeyEventKind { Down, Up, ModifiersChanged };
using KeyEventHandler = void (*)(KeyEventKind kind, int keyCode, uint32_t modifiers);
void set_key_event_handler(KeyEventHandler handler);
