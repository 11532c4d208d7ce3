// An X server seen and driven from outside, as a person at the desktop would: which windows
// there are, their titles, places and properties, what they show, and real key presses and
// clicks. Windows are read through the X protocol itself (xcb), so nothing depends on how a
// tool prints them or on the test's locale; input goes through xdotool. Every call opens its
// own connection, so a Desktop may be used from any thread, and a window that vanishes
// between two calls is reported as missing rather than as an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/command.h"
#include "tests/support/image.h"

namespace harness {

// One window as the server knows it.
struct WindowInfo {
    unsigned long id = 0;
    unsigned long parent = 0;
    int x = 0, y = 0;  // the content's top left corner on the screen
    int width = 0, height = 0;
    bool viewable = false;          // mapped, and all its parents too
    std::string title;              // _NET_WM_NAME when it is UTF-8 text, or else WM_NAME as stored
    std::string wmName;             // WM_NAME as stored (Latin-1 text), "" when not set
    std::string instance, wmClass;  // the two parts of WM_CLASS
    int pid = 0;                    // _NET_WM_PID, 0 when not set
};

// The size limits a window asks for (WM_NORMAL_HINTS); 0 where it sets none.
struct SizeHints {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

class Desktop {
public:
    // The server with this name, e.g. ":3".
    explicit Desktop(std::string display) : display_(std::move(display)) {}
    // The server named by DISPLAY now; one with an empty name when DISPLAY is not set.
    static Desktop from_environment();

    const std::string& display() const { return display_; }
    // True when a connection to the server can be made.
    bool reachable() const;
    // The root window's id (0 when unreachable).
    unsigned long root() const;

    // The screen's size in pixels (its current mode); {0, 0} when unreachable.
    struct Size {
        int width = 0, height = 0;
        bool operator==(const Size&) const = default;
    };
    Size size() const;

    // Every window below the root, parents before their children, in stacking order.
    std::vector<WindowInfo> windows() const;
    // One window; nothing when it does not exist (any more).
    std::optional<WindowInfo> window(unsigned long id) const;
    bool exists(unsigned long id) const { return window(id).has_value(); }
    bool viewable(unsigned long id) const;
    // The viewable windows titled exactly `title`.
    std::vector<unsigned long> named(const std::string& title) const;
    // The viewable top-level windows of the process (by _NET_WM_PID).
    std::vector<unsigned long> of_process(int pid) const;
    // The names of the atoms in a property of type ATOM (e.g. _NET_WM_STATE); empty when unset.
    std::vector<std::string> atoms(unsigned long id, const std::string& property) const;
    // The 32-bit words of a property of type CARDINAL (e.g. _NET_WM_ICON: width, height, then
    // one ARGB word a pixel); empty when unset.
    std::vector<uint32_t> cardinals(unsigned long id, const std::string& property) const;
    SizeHints size_hints(unsigned long id) const;

    // Waits up to `seconds` for a viewable window titled `title`; its id, or 0.
    unsigned long wait_named(const std::string& title, double seconds = 20) const;
    // Waits up to `seconds` until no viewable window has the title; false if one still has.
    bool wait_named_gone(const std::string& title, double seconds = 20) const;

    // What the window shows now (0: the whole screen). Empty when the window does not exist,
    // is not viewable or does not lie wholly on the screen.
    Image capture(unsigned long id = 0) const;

    // Input. Key names are X key names as xdotool takes them ("Escape", "shift+f", "F12").
    // Each returns true when the server took the input; none waits for the program to react.
    // Gives the window (the root: no window) the keyboard focus and waits until it has it.
    bool focus(unsigned long id) const;
    // Presses and lets go of each key in turn (names separated by spaces), focused on the
    // window first.
    bool type(unsigned long id, const std::string& keys) const;
    // Holds the keys ("+" between keys held together) for `seconds`, then lets them go in
    // the reverse order: long enough for a slow frame to see them held.
    bool press(unsigned long id, const std::string& chord, double seconds = 0.3) const;
    // Holds a key down, or lets it go, on whichever window has the focus.
    bool key_down(const std::string& key) const;
    bool key_up(const std::string& key) const;
    // A left click at (x, y) of the window's content.
    bool click(unsigned long id, int x, int y) const;
    // Asks the window to close as a window manager's close box does (WM_DELETE_WINDOW).
    bool close_box(unsigned long id) const;
    // Types the keys, or clicks, until the window has gone: a window that maps before it
    // listens can miss the first try. False when it is still there after ten tries.
    bool type_until_closed(unsigned long id, const std::string& keys) const;
    bool click_until_closed(unsigned long id, int x, int y) const;

    // Runs a desktop tool against this server (DISPLAY set to it).
    Result tool(const std::vector<std::string>& argv, double seconds = 60) const;

private:
    std::string display_;
};

}  // namespace harness
