/*
 * Turns SDL's event queue into the program's own HostEvent values, one per call of
 * next_host_event. Window and key events go through their translators, and a quit request is
 * mapped directly. Key translation keeps state between calls, the code each held key went down
 * with, so presses and releases must pass through here in order.
 */
#include "platform/events.h"

#include <SDL2/SDL.h>

#include "platform/keymap.h"

namespace {

// The code each key went down with, so that its release gives the same code even when the
// layout changed while it was held. -1 when the key is up.
int16_t downCodes[SDL_NUM_SCANCODES];
// The array starts as zeros, and 0 would count as a recorded code, so the first key event fills it
// with -1.
bool downCodesReady = false;

int code_for(const SDL_KeyboardEvent& k) {
    if (!downCodesReady) {
        for (int16_t& code : downCodes) code = -1;
        downCodesReady = true;
    }
    const int scancode = k.keysym.scancode;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return -1;
    if (k.type == SDL_KEYDOWN) {
        downCodes[scancode] = int16_t(key_code_for_key(scancode, k.keysym.sym));
        return downCodes[scancode];
    }
    // The recorded code wins: a key that went down as 1 goes up as 1 under any layout. A release
    // without a recorded press is translated by the current layout.
    const int code =
        downCodes[scancode] >= 0 ? downCodes[scancode] : key_code_for_key(scancode, k.keysym.sym);
    downCodes[scancode] = -1;
    return code;
}

HostEvent translate_window_event(const SDL_WindowEvent& w) {
    HostEvent e;
    e.window = w.windowID;
    switch (w.event) {
        case SDL_WINDOWEVENT_CLOSE:
            e.kind = HostEventKind::WindowClose;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            e.kind = HostEventKind::WindowExposed;
            break;
        case SDL_WINDOWEVENT_MOVED:
            e.kind = HostEventKind::WindowMoved;
            break;
        case SDL_WINDOWEVENT_RESIZED:
            e.kind = HostEventKind::WindowResized;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            e.kind = HostEventKind::WindowFocused;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            e.kind = HostEventKind::WindowUnfocused;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            e.kind = HostEventKind::WindowHidden;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            e.kind = HostEventKind::WindowShown;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            e.kind = HostEventKind::WindowMinimised;
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            e.kind = HostEventKind::WindowMaximised;
            break;
        case SDL_WINDOWEVENT_RESTORED:
            e.kind = HostEventKind::WindowRestored;
            break;
        default:
            e.kind = HostEventKind::Other;
            break;
    }
    return e;
}

HostEvent translate_key_event(const SDL_KeyboardEvent& k) {
    HostEvent e;
    e.window = k.windowID;
    // Auto-repeat is dropped before code_for, so the code recorded at the real press is not
    // overwritten.
    if (k.repeat) return e;
    if (scancode_is_modifier(k.keysym.scancode)) {
        // The event's modifier state already includes this press or release.
        e.kind = HostEventKind::ModifiersChanged;
        e.modifiers = modifier_mask_for_sdl(k.keysym.mod);
        return e;
    }
    e.modifiers = modifier_mask_for_sdl(k.keysym.mod);
    e.keyCode = code_for(k);
    // A key without a code keeps the default kind, so it is not reported as a press or release.
    if (e.keyCode >= 0)
        e.kind = k.type == SDL_KEYDOWN ? HostEventKind::KeyDown : HostEventKind::KeyUp;
    return e;
}

}  // namespace

bool next_host_event(int timeoutMs, HostEvent* event) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Event raw;
    int got;
#ifdef __EMSCRIPTEN__
    // The browser delivers events between two calls of the page's frame callback, never
    // during one: a wait would only spin. The frame callback itself is the wait.
    timeoutMs = 0;
#endif
    // 0 only looks, a negative timeout waits without limit and a positive one waits at most that
    // many milliseconds.
    if (timeoutMs == 0)
        got = SDL_PollEvent(&raw);
    else if (timeoutMs < 0)
        got = SDL_WaitEvent(&raw);
    else
        got = SDL_WaitEventTimeout(&raw, timeoutMs);
    // The caller's event is left untouched when nothing arrived.
    if (!got) return false;
    switch (raw.type) {
        case SDL_QUIT:
            *event = HostEvent{};
            event->kind = HostEventKind::QuitRequest;
            break;
        case SDL_WINDOWEVENT:
            *event = translate_window_event(raw.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            *event = translate_key_event(raw.key);
            break;
        // Unhandled events still return true, so a caller that drains the queue until false does
        // not stop early at one.
        default:
            *event = HostEvent{};
            break;
    }
    return true;
}

// The request joins the end of the queue and comes out of next_host_event as a QuitRequest, after
// the events already waiting.
void post_host_quit_request() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}
