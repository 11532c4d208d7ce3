#include "platform/video.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure_reason.h"

namespace {

// The icon given to new windows; empty for none.
std::vector<uint8_t> iconPixels;
int iconWidth = 0, iconHeight = 0;

void apply_window_icon(SDL_Window* w) {
    if (iconPixels.empty()) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        iconPixels.data(), iconWidth, iconHeight, 32, iconWidth * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(w, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
}

SDL_Window* find_window(HostWindow window) {
    return window ? SDL_GetWindowFromID(window) : nullptr;
}

// Depth as the game counts it: 24-bit colour stored in 32-bit pixels is a 32-bit mode.
int mode_depth(Uint32 format) {
    int bytes = SDL_BYTESPERPIXEL(format);
    int bits = SDL_BITSPERPIXEL(format);
    return bytes * 8 > bits ? bytes * 8 : bits;
}

}  // namespace

void configure_host() {
    // SDL would turn Ctrl+C and SIGTERM into quit requests, which the game ignores; the game
    // handles those signals itself (quit_signals.h). SDL installs its handlers when its first
    // part starts, whichever part that is.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the last window is a close-box click for the game to act on, not a quit request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Leaving full screen when focus is lost would change the display behind the game's back.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The names by which the desktop matches the windows to the game's desktop entry, whatever
    // the program file is called: its StartupWMClass on X11, its name (the application id) on
    // Wayland. SDL 2 reads them from the environment only; the player's own values win. The
    // first call comes while the process has no other thread, and later ones change nothing.
    setenv("SDL_VIDEO_X11_WMCLASS", SF_WINDOW_CLASS, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", SF_APP_ID, 0);
}

bool video_start() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    configure_host();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        note_sdl_failure();
        return false;
    }
    // Without a display SDL falls back to drawing into memory, where nobody could see the game
    // or quit it. Only a driver asked for by name may be one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!driver || ((!asked || !*asked) &&
                    (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0))) {
        note_failure_reason("SDL", std::string("no display, only the video driver ") +
                                       (driver ? driver : "(none)"));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    // The game reads keys, not typed text: no text events beside each key event.
    SDL_StopTextInput();
    // OpenGL ES 3.0, the GL a browser has as WebGL 2: one drawing path for both (gl_context
    // falls back to a desktop core context where a driver has no ES).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    return true;
}

bool video_goes_to_x11() {
    // SDL_GetHint falls back on the environment's SDL_VIDEODRIVER; of a list, the first
    // driver that starts is used, and an X11 one starts wherever the list names it first.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked != nullptr && *asked != '\0') {
        const std::string drivers(asked);
        return SDL_strcasecmp(drivers.substr(0, drivers.find(',')).c_str(), "x11") == 0;
    }
    // SDL 2 tries X11 before Wayland, and X11 starts only with a display to connect to.
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

bool video_start_for_keys() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Wayland's keyboard library reads the same setting and reports the empty table as an error
    // on standard error at every start; there the switch is left out.
    if (!video_goes_to_x11()) return video_start();
    constexpr const char* COMPOSE = "XCOMPOSEFILE";
    const char* own = std::getenv(COMPOSE);
    const std::optional<std::string> kept = own ? std::optional<std::string>(own) : std::nullopt;
    // An empty table: libX11 reads it instead of the locale's, which is only used to compose
    // typed text.
    setenv(COMPOSE, "/dev/null", 1);
    const bool started = video_start();
    if (kept)
        setenv(COMPOSE, kept->c_str(), 1);
    else
        unsetenv(COMPOSE);
    return started;
}

void video_stop() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

HostWindow create_host_window(const std::string& latin1Title, int x, int y, int width, int height,
                              const HostWindowOptions& options) {
    if (!video_start()) return 0;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (options.utility) flags |= SDL_WINDOW_UTILITY | SDL_WINDOW_SKIP_TASKBAR;
    int px = options.centred ? int(SDL_WINDOWPOS_CENTERED) : x;
    int py = options.centred ? int(SDL_WINDOWPOS_CENTERED) : y;
    std::string title = latin1_to_utf8(latin1Title);
    SDL_Window* w = SDL_CreateWindow(title.c_str(), px, py, width, height, flags);
    if (!w) {
        note_sdl_failure();
        return 0;
    }
    apply_window_icon(w);
    if (!options.centred) {
        // The position names the outer frame; SDL places the content, so move by the frame.
        int top = 0, left = 0;
        if (SDL_GetWindowBordersSize(w, &top, &left, nullptr, nullptr) == 0)
            SDL_SetWindowPosition(w, x + left, y + top);
    }
    if (!options.hidden) {
        SDL_ShowWindow(w);
        SDL_RaiseWindow(w);
        if (options.maximised) SDL_MaximizeWindow(w);
        if (options.minimised) SDL_MinimizeWindow(w);
    }
    return SDL_GetWindowID(w);
}

void destroy_host_window(HostWindow window) {
    if (SDL_Window* w = find_window(window)) SDL_DestroyWindow(w);
}

void raise_host_window(HostWindow window) {
    if (SDL_Window* w = find_window(window)) SDL_RaiseWindow(w);
}

unsigned long host_window_system_id(HostWindow window) {
    SDL_Window* w = find_window(window);
    if (!w) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
#else
    // An SDL without X11 (the browser's) has no system window to name.
    return 0;
#endif
}

bool host_window_content_size(HostWindow window, int* width, int* height) {
    SDL_Window* w = find_window(window);
    if (!w) return false;
    SDL_GetWindowSize(w, width, height);
    return true;
}

bool host_window_is_maximised(HostWindow window) {
    SDL_Window* w = find_window(window);
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED);
}

bool host_window_has_focus(HostWindow window) {
    SDL_Window* w = find_window(window);
    return w && (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS);
}

bool desktop_display_mode(DisplayMode* mode) {
    if (!video_start()) return false;
    SDL_DisplayMode m{};
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    *mode = {m.w, m.h, mode_depth(m.format), m.refresh_rate};
    return true;
}

bool find_display_mode(int width, int height, int depth, DisplayMode* mode) {
    if (!video_start()) return false;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        if (m.w == width && m.h == height && mode_depth(m.format) == depth) {
            *mode = {m.w, m.h, mode_depth(m.format), m.refresh_rate};
            return true;
        }
    }
    return false;
}

HostWindow create_full_screen_window(const DisplayMode& mode, const std::string& latin1Title) {
    if (!video_start()) return 0;
    const std::string title = latin1_to_utf8(latin1Title);
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED_DISPLAY(0),
                                     SDL_WINDOWPOS_UNDEFINED_DISPLAY(0), mode.width, mode.height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!w) {
        note_sdl_failure();
        return 0;
    }
    apply_window_icon(w);
    int count = SDL_GetNumDisplayModes(0);
    SDL_DisplayMode chosen{};
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
        found = m.w == mode.width && m.h == mode.height && mode_depth(m.format) == mode.depth &&
                (mode.refresh == 0 || m.refresh_rate == mode.refresh);
        if (found) chosen = m;
    }
    if (!found || SDL_SetWindowDisplayMode(w, &chosen) != 0 ||
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN) != 0) {
        if (found)
            note_sdl_failure();
        else
            note_failure_reason("SDL", "the display offers no such mode");
        SDL_DestroyWindow(w);
        return 0;
    }
    // Showing the window performs the switch; make sure the display really took the mode.
    SDL_ShowWindow(w);
    SDL_DisplayMode current{};
    if (SDL_GetCurrentDisplayMode(0, &current) != 0 || current.w != mode.width ||
        current.h != mode.height) {
        note_failure_reason("SDL", "the display did not take the mode");
        SDL_DestroyWindow(w);
        return 0;
    }
    SDL_RaiseWindow(w);
    return SDL_GetWindowID(w);
}

HostWindow create_desktop_full_screen_window(const std::string& latin1Title) {
    if (!video_start()) return 0;
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0) {
        note_sdl_failure();
        return 0;
    }
    // A borderless window over the whole display covers it even where no window manager acts
    // on the full-screen request; where one does, it keeps the window on top.
    const std::string title = latin1_to_utf8(latin1Title);
    SDL_Window* w = SDL_CreateWindow(title.c_str(), bounds.x, bounds.y, bounds.w, bounds.h,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!w) {
        note_sdl_failure();
        return 0;
    }
    if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        note_sdl_failure();
        SDL_DestroyWindow(w);
        return 0;
    }
    SDL_ShowWindow(w);
    SDL_RaiseWindow(w);
    return SDL_GetWindowID(w);
}

void show_cursor(bool shown) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

std::string latin1_to_utf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool set_window_icon_pixels(const uint8_t* rgba, int width, int height) {
    // A desktop icon is at most a few hundred pixels wide; this also keeps the sizes in range.
    if (!rgba || width <= 0 || height <= 0 || width > 1024 || height > 1024) return false;
    iconPixels.assign(rgba, rgba + size_t(width) * size_t(height) * 4);
    iconWidth = width;
    iconHeight = height;
    return true;
}
