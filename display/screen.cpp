#include "display/screen.h"

#include "display/sprite.h"
#include "platform/gl_context.h"
#include "platform/video.h"
#include "windows/windows.h"

namespace {

Screen screen{};
// The window made for a full-screen open; it goes away with the screen.
HostWindow fullScreenWindow = 0;

// Makes the context on the window and sets up the view on the given part of its drawable.
bool create_context(HostWindow window, int bufferX, int bufferY, int width, int height,
                    bool fullScreen) {
    if (!create_gl_context(window)) return false;
    set_up_gl_view(bufferX, bufferY, width, height);
    // Full screen waits for the display refresh; a window presents as fast as it can.
    set_gl_swap_interval(fullScreen ? 1 : 0);
    screen = Screen{.open = true,
                    .window = window,
                    .width = width,
                    .height = height,
                    .windowed = fullScreen ? 0 : 1,
                    .bufferX = bufferX,
                    .bufferY = bufferY,
                    .textureTarget = RECTANGLE_TEXTURE_TARGET};
    return true;
}

}  // namespace

const Screen& screen_state() {
    return screen;
}

int open_window_screen(uint32_t window, int x, int y, int width, int height, int, int, int) {
    close_screen();
    int contentWidth = 0, contentHeight = 0;
    if (width <= 0 || height <= 0 ||
        !host_window_content_size(window, &contentWidth, &contentHeight))
        return 0;
    // The requested rectangle, turned into the drawable's bottom-left coordinates.
    int bottom = contentHeight - y - height;
    return create_context(window, x, bottom, width, height, false) ? 1 : 0;
}

int open_full_screen(int width, int height, int depth, const std::string& title) {
    // A request the display cannot take leaves the open screen and its sprites as they are.
    DisplayMode mode;
    if (width <= 0 || height <= 0 || !find_display_mode(width, height, depth, &mode)) return 0;
    close_screen();
    HostWindow window = create_full_screen_window(mode, title);
    if (!window) return 0;
    if (!create_context(window, 0, 0, width, height, true)) {
        // Leave nothing behind: destroying the window gives the desktop its mode back.
        destroy_host_window(window);
        return 0;
    }
    fullScreenWindow = window;
    show_cursor(false);
    return 1;
}

void clear_screen(int32_t colour) {
    if (!screen.open) return;
    clear_gl_colour(float(colour & 255) / 255.0f, float((colour >> 8) & 255) / 255.0f,
                    float((colour >> 16) & 255) / 255.0f, 0.0f);
}

int flip_screen() {
    if (!screen.open) return 1;
    swap_gl_buffers();
    if (!screen.windowed) {
        show_cursor(false);
        while (poll_window_event() != EVENT_NONE) {
        }
    }
    return 1;
}

void close_screen() {
    if (!screen.open) return;
    // Sprite textures belong to the context: free them while it is still current.
    release_all_sprites();
    destroy_gl_context();
    if (fullScreenWindow) {
        destroy_host_window(fullScreenWindow);
        fullScreenWindow = 0;
        show_cursor(true);
    }
    screen = Screen{};
}
