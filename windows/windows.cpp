/*
 * Keeps a table of open windows and turns host events into the event codes the program polls for.
 * The table finds a host window by its number, and windowIds finds the number for the host window
 * named in an event, so opening and closing must update both. Each pump call hands out the oldest
 * queued event, or else takes one host event and dispatches it. The data and window of the latest
 * result stay in one shared record until the next pump call.
 */
#include "windows/windows.h"

#include <deque>
#include <unordered_map>

#include "platform/events.h"
#include "platform/host.h"
#include "platform/video.h"

namespace {

// The element of the window table; live while host is non-zero.
struct Window {
    HostWindow host;
    int flags;
};

struct QueuedEvent {
    int code;
    int data;
    ObjectId window;
    int extra;
    bool operator==(const QueuedEvent&) const = default;
};

// Null until init_windows runs; open_window returns 0 while it is.
ObjectTable* windowTable = nullptr;
std::deque<QueuedEvent> eventQueue;
// Which number or handle each host window was opened under.
std::unordered_map<HostWindow, ObjectId> windowIds;
KeyEventHandler keyHandler = nullptr;

QueuedEvent current{0, 0, -1, 0};

// Gives -1 for a host window that is not registered, the same value that stands for no window.
ObjectId id_of(HostWindow host) {
    auto it = windowIds.find(host);
    return it == windowIds.end() ? -1 : it->second;
}

// Sets the code of this pump call for the event's window.
void report(int code, HostWindow host) {
    current.code = code;
    current.window = id_of(host);
}

// Results leave by two routes. report() writes into the current event, so the running pump call
// returns that code. queue_window_event() only appends, so this call returns EVENT_OTHER and the
// queued event comes out of a later call. Key events go to the handler and also leave EVENT_OTHER.
void dispatch(const HostEvent& e) {
    ObjectId window = id_of(e.window);
    switch (e.kind) {
        case HostEventKind::QuitRequest:
            queue_window_event(EVENT_MENU, -1, 0, 0);
            break;
        case HostEventKind::KeyDown:
            if (keyHandler) keyHandler(KeyEventKind::Down, e.keyCode, e.modifiers);
            break;
        case HostEventKind::KeyUp:
            if (keyHandler) keyHandler(KeyEventKind::Up, e.keyCode, e.modifiers);
            break;
        case HostEventKind::ModifiersChanged:
            if (keyHandler) keyHandler(KeyEventKind::ModifiersChanged, -1, e.modifiers);
            break;
        case HostEventKind::WindowClose:
            report(EVENT_CLOSE_BOX, e.window);
            break;
        case HostEventKind::WindowExposed:
            report(EVENT_REPAINT, e.window);
            break;
        case HostEventKind::WindowMoved:
            report(EVENT_MOVED, e.window);
            break;
        case HostEventKind::WindowResized:
            report(EVENT_RESIZED, e.window);
            break;
        case HostEventKind::WindowFocused:
            queue_window_event(EVENT_FOCUS, 0, window, 0);
            break;
        case HostEventKind::WindowUnfocused:
            report(EVENT_UNFOCUSED, e.window);
            break;
        case HostEventKind::WindowHidden:
            report(EVENT_HIDDEN, e.window);
            break;
        case HostEventKind::WindowShown:
            report(EVENT_SHOWN, e.window);
            break;
        case HostEventKind::WindowMinimised:
            report(EVENT_MINIMISED, e.window);
            break;
        case HostEventKind::WindowMaximised:
            report(EVENT_MAXIMISED, e.window);
            break;
        case HostEventKind::WindowRestored:
            // A window can come back to its maximised state, for example after being minimised
            // from it, so the host is asked which state it is in now.
            report(host_window_is_maximised(e.window) ? EVENT_MAXIMISED : EVENT_RESTORED, e.window);
            break;
        case HostEventKind::Other:
            break;
    }
}

HostWindowOptions options_for(int flags) {
    HostWindowOptions o;
    o.hidden = flags & WINDOW_HIDDEN;
    o.centred = flags & (WINDOW_CENTRED | WINDOW_CENTRED_TOO);
    // The early return means a borderless window ignores the resizable, tool and start-state
    // flags.
    if (flags & WINDOW_BORDERLESS) {
        o.borderless = true;
        return o;
    }
    o.resizable = flags & WINDOW_RESIZABLE;
    if (flags & WINDOW_TOOL) {
        // Tool windows keep close box and resizing only.
        o.utility = true;
        return o;
    }
    o.maximised = flags & WINDOW_START_ZOOMED;
    o.minimised = flags & WINDOW_START_COLLAPSED;
    return o;
}

}  // namespace

void init_event_queue() {
    // Settles which host happenings become events at all, before any part of SDL starts.
    configure_host();
    eventQueue.clear();
}

void connect_to_desktop() {
    video_start_for_keys();
}

void init_windows() {
    // A second call keeps the existing table and its windows. The table is given close_window as
    // the way to close a window by its number.
    if (!windowTable) windowTable = create_table(sizeof(Window), 16, close_window);
}

ObjectId open_window(ObjectId number, int x, int y, int width, int height, const std::string& title,
                     int flags) {
    if (!windowTable) return 0;
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
    // One default coordinate replaces both: x = 200 with y = -65535 opens at (50, 50).
    if (x == WINDOW_DEFAULT_POSITION || y == WINDOW_DEFAULT_POSITION) x = y = 50;
    ObjectId handle = 0;
    auto* w = obtain_as<Window>(windowTable, number, &handle);
    if (!w) return 0;
    HostWindow host = create_host_window(title, x, y, width, height, options_for(flags));
    if (!host) {
        // Gives back the entry just obtained, so that no entry stays in the table without a host
        // window.
        release(windowTable, handle);
        return 0;
    }
    w->host = host;
    w->flags = flags;
    windowIds[host] = handle;
    // A caller that asked for a new handle has to learn it; one that chose its own number already
    // knows it and gets the host window instead.
    return number == NEW_OBJECT ? handle : ObjectId(host);
}

void close_window(ObjectId number) {
    auto* w = lookup_as<Window>(windowTable, number);
    if (!w) return;
    HostWindow host = w->host;
    // From here on a late host event for this window resolves to -1 instead of a number that may
    // be reused.
    windowIds.erase(host);
    destroy_host_window(host);
    // Otherwise a queued focus event could be delivered for a window that is gone, or for a new
    // one opened under the same number.
    std::erase_if(eventQueue, [number](const QueuedEvent& e) { return e.window == number; });
    release(windowTable, number);
}

uint32_t window_handle(ObjectId number) {
    auto* w = lookup_as<Window>(windowTable, number);
    return w ? w->host : 0;
}

int window_has_focus(ObjectId number) {
    auto* w = lookup_as<Window>(windowTable, number);
    return w && host_window_has_focus(w->host) ? 1 : 0;
}

void end_windows() {
    release_all(windowTable);
}

void bring_to_front() {
    for (const auto& [host, id] : windowIds) raise_host_window(host);
}

int toggle_full_screen_in_place() {
    return host_toggle_full_screen() ? 1 : 0;
}

int window_event(int timeout) {
    // Cleared first, so that a call without an event does not leave the previous event's data and
    // window readable.
    current = {EVENT_NONE, 0, -1, 0};
    if (!eventQueue.empty()) {
        current = eventQueue.front();
        eventQueue.pop_front();
        return current.code;
    }
    HostEvent e;
    // The timeout counts only when the queue is empty; a queued event is returned without waiting.
    if (!next_host_event(timeout, &e)) return EVENT_NONE;
    // The default answer, which dispatch overwrites only for events it reports directly.
    current.code = EVENT_OTHER;
    dispatch(e);
    return current.code;
}

int poll_window_event() {
    return window_event(0);
}

int current_event_data() {
    return current.data;
}
ObjectId current_event_window() {
    return current.window;
}

void queue_window_event(int code, int data, ObjectId window, int extra) {
    QueuedEvent e{code, data, window, extra};
    // Only the newest entry is compared: the same focus event twice in a row is kept once, but
    // focus on A, B and A again makes three entries.
    if (!eventQueue.empty() && eventQueue.back() == e) return;
    eventQueue.push_back(e);
}

int queued_window_events() {
    return int(eventQueue.size());
}

void set_key_event_handler(KeyEventHandler handler) {
    keyHandler = handler;
}
