// The screen: the one GL drawing surface of the program, either on a window's content or
// covering the main display. Opening sets up the state every drawing module relies on: a pixel
// view with the origin bottom-left (callers' y runs downward from the top, so a rectangle of
// height h at caller y starts at GL row height - y - h), drawn through the GL layer's quad
// program on 2D textures addressed in texels.
//
// The screen always has the size it was opened with: clears, draws, reads and grabs see width x
// height pixels. Where the window's drawable is not the size the screen was placed in (a full
// screen in the desktop's own mode, a window the user resized or maximised), the frame is drawn
// into an offscreen picture and presented scaled to fit, its aspect kept, with black bars.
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
    // Lower-left corner of the screen in what is drawn on, in GL coordinates: the window's
    // drawable, or the offscreen picture (0, 0) while scaled.
    int bufferX, bufferY;
    bool scaled;  // drawn offscreen and presented scaled
    // Where the last frame was presented in the window's drawable (GL coordinates).
    int shownX, shownY, shownWidth, shownHeight;
    uint32_t textureTarget;  // the texture target used by every sprite: GL_TEXTURE_2D (0x0DE1)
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

// A screen on the rectangle (x, y, width, height) of the window's content (top-left origin).
// window is the host window of a window opened by the window module. The three trailing
// arguments have no effect. Closes any open screen first. When the content later has another
// size, the content as it was at the open is scaled to fit it. 1 on success, 0 on failure.
int open_window_screen(uint32_t window, int x, int y, int width, int height, int extra1 = 0,
                       int extra2 = 0, int extra3 = 0);

// Covers the main display with a window carrying the title (ISO Latin-1) and the mouse hidden.
// Where the display offers width x height at depth bits (24 and 32 count alike), it switches to
// that mode; otherwise it keeps the desktop's own mode and shows the screen scaled to fit. A
// size or depth (1 to 32 bits) that cannot be shown fails before anything changes: an open
// screen and its sprites stay. Failing later (no window, no GL context, nothing to scale with)
// leaves no screen. Presents in step with the display refresh. 1 on success, 0 on failure.
int open_full_screen(int width, int height, int depth, const std::string& title);

// Fills the screen's back buffer with the colour (alpha 0).
void clear_screen(int32_t colour);

// Presents the frame; in full screen also keeps the cursor hidden and drains the pending window
// events. Then follows the window's drawable: a new size is taken for the next frame. Returns 1.
int flip_screen();

// Whether the screen holds nothing but the colour of the last clear (0xBBGGRR into *colour):
// nothing was drawn on it since. A canvas then fills its copy instead of reading it back.
// Whatever draws into the frame calls note_screen_drawn.
bool screen_holds_only_clear_colour(uint32_t* colour);
void note_screen_drawn();

// Presenting in step with the display's refresh: on waits for it (adaptively where the driver
// offers that, so a late frame shows at once instead of a refresh later), off presents at once.
// A full screen opens with it on, a window with it off. Returns whether presenting now waits:
// false when off, with no screen open, or where the driver has no such control (Xvfb's
// software GL has none).
bool set_screen_sync(bool on);

// Gives the display back (full screen), destroys the context and releases every sprite.
// Nothing when no screen is open.
void close_screen();
