// The screen: the one GL drawing surface of the program, either on a window's content or
// covering the main display after a switch to an exact display mode. Opening sets up the state
// every drawing module relies on: a pixel projection with the origin bottom-left (callers' y
// runs downward from the top, so a rectangle of height h at caller y starts at GL row
// height - y - h) and rectangle textures enabled.
//
// Colours are 24-bit values with red in the low byte, green in the middle, blue in the high byte.
#pragma once

#include <cstdint>
#include <string>

struct Screen {
    bool open;
    uint32_t window;  // host window showing the screen
    int width, height;
    int windowed;  // 1 window, 0 full screen
    // Lower-left corner of the screen within the window's GL drawable, in GL coordinates.
    int bufferX, bufferY;
    uint32_t textureTarget;  // the rectangle-texture target 0x84F5 used by every sprite
};

// The current screen state (open is false while none is open).
const Screen& screen_state();
inline bool screen_is_open() {
    return screen_state().open;
}
inline int screen_width() {
    return screen_state().width;
}
inline int screen_height() {
    return screen_state().height;
}
inline uint32_t screen_texture_target() {
    return screen_state().textureTarget;
}

// A screen on the rectangle (x, y, width, height) of the window's content (top-left origin).
// window is the host window of a window opened by the window module. The three trailing
// arguments have no effect. Closes any open screen first. 1 on success, 0 on failure.
int open_window_screen(uint32_t window, int x, int y, int width, int height, int extra1 = 0,
                       int extra2 = 0, int extra3 = 0);

// Switches the main display to a mode of exactly width x height x depth bits and covers it with
// a window carrying the title (ISO Latin-1). A request the display cannot take fails before
// anything changes: an open screen and its sprites stay. Presents in step with the display
// refresh. 1 on success, 0 on failure.
int open_full_screen(int width, int height, int depth, const std::string& title);

// Fills the screen's back buffer with the colour (alpha 0).
void clear_screen(int32_t colour);

// Presents the back buffer; in full screen also keeps the cursor hidden and drains the pending
// window events. Returns 1.
int flip_screen();

// Gives the display back (full screen), destroys the context and releases every sprite.
// Nothing when no screen is open.
void close_screen();
