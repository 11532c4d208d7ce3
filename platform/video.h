// Host windows and display modes (SDL2 video). A window is named by its host window id, a
// non-zero number; 0 means none. Every window can carry the GL screen. Titles are ISO Latin-1.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>

using HostWindow = uint32_t;

// Process-wide host settings that must be made before any part of SDL starts (audio and game
// pads included): SDL leaves the signals alone, closing the last window is not a quit
// request. Run first thing at start-up; video_start runs it too.
void configure_host();

// Starts the video system once (later calls only report whether it runs). Sets the GL
// attributes every window is made with: double-buffered RGBA, OpenGL ES 3.0. Fails
// without a real display (SDL's in-memory drivers count only when SDL_VIDEODRIVER names them).
bool video_start();
// video_start for a program that reads keys and never typed text: the X input method that the
// video system opens gets no compose table (reading a UTF-8 locale's costs about 15 ms), and
// the environment's own XCOMPOSEFILE, or its absence, is back in place when this returns, for
// the programs the game starts. It changes the environment for that time, so it must run while
// the process has no other thread; a later video_start reads the table as usual. Only where the
// video system goes to X11 (video_goes_to_x11): elsewhere, as on Wayland, it is video_start.
bool video_start_for_keys();
// Whether the video system, once started, will be SDL's X11 driver: the first driver
// SDL_VIDEODRIVER names when it names any, otherwise X11 whenever DISPLAY is set.
bool video_goes_to_x11();
// Ends the video system; every host window must be gone.
void video_stop();

struct HostWindowOptions {
    bool hidden = false;
    bool resizable = false;
    bool borderless = false;
    bool utility = false;  // tool window: no taskbar entry
    bool centred = false;
    bool maximised = false;
    bool minimised = false;
};

// A window whose content is width x height; its outer frame's top-left corner is put at (x, y)
// unless it is centred. 0 on failure.
HostWindow create_host_window(const std::string& latin1Title, int x, int y, int width, int height,
                              const HostWindowOptions& options);
void destroy_host_window(HostWindow window);
void raise_host_window(HostWindow window);
// Size of the content area; false when the window does not exist.
bool host_window_content_size(HostWindow window, int* width, int* height);
bool host_window_is_maximised(HostWindow window);
// True while the window has the keyboard focus.
bool host_window_has_focus(HostWindow window);

// The X11 window id of the window (0 when not known), for the desktop's own tools.
unsigned long host_window_system_id(HostWindow window);

struct DisplayMode {
    int width = 0;
    int height = 0;
    int depth = 0;  // bits per pixel of the mode's pixel format
    int refresh = 0;
};

// The main display's desktop mode.
bool desktop_display_mode(DisplayMode* mode);
// The main display's mode that is exactly width x height x depth, if it offers one.
bool find_display_mode(int width, int height, int depth, DisplayMode* mode);

// A window covering the main display, switched to the given mode, with the title (ISO Latin-1)
// that task bars and window lists show. Destroying it gives the desktop its own mode back. 0 on
// failure, leaving the display as it was.
HostWindow create_full_screen_window(const DisplayMode& mode, const std::string& latin1Title);

// A window covering the main display in the desktop's own mode, which stays as it is; the
// window's drawable has the desktop's size. 0 on failure.
HostWindow create_desktop_full_screen_window(const std::string& latin1Title);

void show_cursor(bool shown);

// The icon every window made from now on shows: width x height RGBA pixels, top row first,
// copied. false (and the icon unchanged) for an empty or oversized picture.
bool set_window_icon_pixels(const uint8_t* rgba, int width, int height);

// ISO Latin-1 to UTF-8.
std::string latin1_to_utf8(const std::string& text);
