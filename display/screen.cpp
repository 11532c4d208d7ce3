#include "display/screen.h"

#include <algorithm>
#include <cmath>

#include "display/screen_write_back.h"
#include "display/sprite.h"
#include "platform/gl_context.h"
#include "platform/video.h"
#include "windows/windows.h"

namespace {

Screen screen{};
// The window made for a full-screen open; it goes away with the screen.
HostWindow fullScreenWindow = 0;

// Where the screen was placed: its top-left corner in the window's content and the size of that
// content at the open. A drawable of another size shows this content scaled to fit.
struct Placement {
    int x, y;
    int contentWidth, contentHeight;
};
Placement placement{};
// The drawable size the drawing is set up for; 0 x 0 before the first look.
int drawableWidth = 0, drawableHeight = 0;

// Nothing has been drawn since the last clear, to this colour.
bool onlyClearColour = false;
uint32_t clearColour = 0;
// The largest side a screen may have: the sprite records keep sizes in 16 bits.
constexpr int MAX_SIDE = 32767;

// Sets the drawing up for the window's drawable as it is now: straight into it when it has the
// size of the content the screen was placed in (or when nothing can scale), else into an
// offscreen picture that flip_screen presents scaled to fit, aspect kept, centred. False when a
// scaled presentation is needed and impossible.
bool fit_to_drawable(bool mustFit) {
    int dw = 0, dh = 0;
    onlyClearColour = false;  // whatever comes, the view is set up again
    // A minimised window may report nothing: keep what there is.
    if (!gl_drawable_size(&dw, &dh) || dw <= 0 || dh <= 0) return !mustFit;
    if (dw == drawableWidth && dh == drawableHeight) return true;
    drawableWidth = dw;
    drawableHeight = dh;
    const Placement& p = placement;
    const bool same = dw == p.contentWidth && dh == p.contentHeight;
    if (!same && (gl_offscreen_exists() || create_gl_offscreen(screen.width, screen.height))) {
        const double scale =
            std::min(double(dw) / double(p.contentWidth), double(dh) / double(p.contentHeight));
        const double left = (dw - p.contentWidth * scale) / 2.0;
        const double bottom = (dh - p.contentHeight * scale) / 2.0;
        const int screenBottom = p.contentHeight - p.y - screen.height;
        const int x0 = int(std::lround(left + p.x * scale));
        const int x1 = int(std::lround(left + (p.x + screen.width) * scale));
        const int y0 = int(std::lround(bottom + screenBottom * scale));
        const int y1 = int(std::lround(bottom + (screenBottom + screen.height) * scale));
        screen.scaled = true;
        screen.bufferX = screen.bufferY = 0;
        screen.shownX = x0;
        screen.shownY = y0;
        screen.shownWidth = std::max(x1 - x0, 1);
        screen.shownHeight = std::max(y1 - y0, 1);
        set_up_gl_view(0, 0, screen.width, screen.height);
        return true;
    }
    if (!same && mustFit) return false;
    // Unscaled, the screen keeps its place below the top-left corner of the content.
    destroy_gl_offscreen();
    screen.scaled = false;
    screen.bufferX = p.x;
    screen.bufferY = dh - p.y - screen.height;
    screen.shownX = screen.bufferX;
    screen.shownY = screen.bufferY;
    screen.shownWidth = screen.width;
    screen.shownHeight = screen.height;
    set_up_gl_view(screen.bufferX, screen.bufferY, screen.width, screen.height);
    return true;
}

// Makes the context on the window and sets up the view for the screen's placement. mustFit: a
// drawable of another size must be scaled; without the means to, the open fails.
bool create_context(HostWindow window, int width, int height, bool fullScreen, bool mustFit) {
    if (!create_gl_context(window)) return false;
    // Full screen waits for the display refresh; a window presents as fast as it can.
    set_gl_swap_interval(fullScreen ? 1 : 0);
    screen = Screen{.open = true,
                    .window = window,
                    .width = width,
                    .height = height,
                    .windowed = fullScreen ? 0 : 1,
                    .bufferX = 0,
                    .bufferY = 0,
                    .scaled = false,
                    .shownX = 0,
                    .shownY = 0,
                    .shownWidth = width,
                    .shownHeight = height,
                    .textureTarget = SPRITE_TEXTURE_TARGET};
    drawableWidth = drawableHeight = 0;
    if (!fit_to_drawable(mustFit)) {
        destroy_gl_context();
        screen = Screen{};
        return false;
    }
    return true;
}

// The display's mode of exactly that size and depth; a true-colour request takes either
// true-colour depth.
bool find_exact_mode(int width, int height, int depth, DisplayMode* mode) {
    if (find_display_mode(width, height, depth, mode)) return true;
    if (depth == 24) return find_display_mode(width, height, 32, mode);
    if (depth == 32) return find_display_mode(width, height, 24, mode);
    return false;
}

}  // namespace

const Screen& screen_state() {
    return screen;
}

int open_window_screen(uint32_t window, int x, int y, int width, int height, int, int, int) {
    close_screen();
    int contentWidth = 0, contentHeight = 0;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE ||
        !host_window_content_size(window, &contentWidth, &contentHeight) || contentWidth <= 0 ||
        contentHeight <= 0)
        return 0;
    placement = Placement{x, y, contentWidth, contentHeight};
    return create_context(window, width, height, false, false) ? 1 : 0;
}

int open_full_screen(int width, int height, int depth, const std::string& title) {
    // What cannot be shown is refused before anything changes.
    DisplayMode mode, desktop;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE || depth < 1 ||
        depth > 32 || !desktop_display_mode(&desktop))
        return 0;
    const bool exact = find_exact_mode(width, height, depth, &mode);
    close_screen();
    HostWindow window = exact ? create_full_screen_window(mode, title) : 0;
    // Without the mode, or when the switch is refused, the desktop keeps its own.
    if (!window) window = create_desktop_full_screen_window(title);
    if (!window) return 0;
    placement = Placement{0, 0, width, height};
    if (!create_context(window, width, height, true, true)) {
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
    onlyClearColour = true;
    clearColour = static_cast<uint32_t>(colour) & 0xFFFFFF;
    clear_gl_colour(float(colour & 255) / 255.0f, float((colour >> 8) & 255) / 255.0f,
                    float((colour >> 16) & 255) / 255.0f, 0.0f);
}

int flip_screen() {
    if (!screen.open) return 1;
    onlyClearColour = false;  // a presented back buffer holds nothing defined
    write_back_frame_presented();
    if (screen.scaled)
        present_gl_offscreen(screen.shownX, screen.shownY, screen.shownWidth, screen.shownHeight);
    else
        swap_gl_buffers();
    if (!screen.windowed) {
        show_cursor(false);
        while (poll_window_event() != EVENT_NONE) {
        }
    }
    fit_to_drawable(false);
    return 1;
}

bool screen_holds_only_clear_colour(uint32_t* colour) {
    if (!screen.open || !onlyClearColour) return false;
    *colour = clearColour;
    return true;
}

void note_screen_drawn() {
    onlyClearColour = false;
}

void close_screen() {
    if (!screen.open) return;
    // Sprite textures belong to the context: free them while it is still current.
    release_all_sprites();
    release_write_back();
    onlyClearColour = false;
    destroy_gl_context();
    if (fullScreenWindow) {
        destroy_host_window(fullScreenWindow);
        fullScreenWindow = 0;
        show_cursor(true);
    }
    screen = Screen{};
    drawableWidth = drawableHeight = 0;
}

bool set_screen_sync(bool on) {
    if (!screen.open) return false;
    if (!on) {
        set_gl_swap_interval(0);
        return false;
    }
    return set_gl_swap_interval(-1) || set_gl_swap_interval(1);
}
