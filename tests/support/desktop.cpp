/*
 * Watches and drives an X desktop from outside: window trees, properties and pixels are read
 * through xcb, while keys, clicks and focus changes go through xdotool. Queries open their own
 * connection from display_ and drop it on return, so nothing is kept between calls, and an
 * unreachable server shows as an empty or zero result. Window listing, lookup by title or process,
 * and captures all rest on describe, which turns an id into a WindowInfo. Windows come and go
 * while the code looks at them, so a missing reply is an ordinary case, and the waiting methods
 * poll about every 100 ms.
 */
#include "tests/support/desktop.h"

#include <xcb/xcb.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// One connection to the server, closed when it goes out of scope.
struct Connection {
    xcb_connection_t* c = nullptr;
    // Stays null when the connection failed or the display has no screen of that number. Check
    // ok() before calling root() or any helper that takes a Connection.
    xcb_screen_t* screen = nullptr;

    explicit Connection(const std::string& display) {
        // Given an empty name, xcb would fall back to the DISPLAY variable and might reach another
        // server than the one meant.
        if (display.empty()) return;
        int number = 0;
        c = xcb_connect(display.c_str(), &number);
        // xcb_connect returns an object even on failure, so the error has to be asked for, and the
        // destructor still has to release it.
        if (xcb_connection_has_error(c)) return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        // The number comes from the display name: ":5.1" gives 1, so the iterator moves one screen
        // on.
        for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
        if (it.rem) screen = it.data;
    }
    ~Connection() {
        if (c) xcb_disconnect(c);
    }
    // A copy would disconnect the same connection twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return screen != nullptr; }
    xcb_window_t root() const { return screen->root; }
};

// Replies are malloc'd by xcb and freed by their owner.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <class T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

// Asks only for an atom that already exists (the 1), so looking up a name never creates it. NONE
// means no client has used the name, and property() then reports the value as not set.
xcb_atom_t atom(const Connection& x, const std::string& name) {
    auto reply = own(xcb_intern_atom_reply(
        x.c, xcb_intern_atom(x.c, 1, uint16_t(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A property's raw value, or nothing when it is not set (or the window is gone).
std::optional<std::string> property(const Connection& x, xcb_window_t window, xcb_atom_t name,
                                    xcb_atom_t type, uint8_t* format = nullptr) {
    if (name == XCB_ATOM_NONE) return std::nullopt;
    // The length is in units of four bytes, so up to 4 MiB are read; the 0 before the window
    // leaves the property in place.
    auto reply = own(xcb_get_property_reply(
        x.c, xcb_get_property(x.c, 0, window, name, type, 0, 1u << 20), nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    // A value of another type than asked for comes without its bytes: not what was asked.
    if (type != XCB_GET_PROPERTY_TYPE_ANY && reply->type != type) return std::nullopt;
    if (format) *format = reply->format;
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(bytes, size_t(xcb_get_property_value_length(reply.get())));
}

// Copies because the text's bytes need not be aligned for 32-bit access. A tail shorter than four
// bytes is dropped: 10 bytes give 2 words.
std::vector<uint32_t> words(const std::string& value) {
    std::vector<uint32_t> out(value.size() / 4);
    std::memcpy(out.data(), value.data(), out.size() * 4);
    return out;
}

// Gives the direct children in stacking order, bottom first. When the window is gone, `parent` is
// left untouched, so callers set it to 0 beforehand.
std::vector<xcb_window_t> children(const Connection& x, xcb_window_t window,
                                   xcb_window_t* parent = nullptr) {
    auto reply = own(xcb_query_tree_reply(x.c, xcb_query_tree(x.c, window), nullptr));
    if (!reply) return {};
    if (parent) *parent = reply->parent;
    const xcb_window_t* list = xcb_query_tree_children(reply.get());
    // The list lives inside the reply, so it is copied out before the reply is freed.
    return {list, list + xcb_query_tree_children_length(reply.get())};
}

std::optional<WindowInfo> describe(const Connection& x, xcb_window_t id, xcb_window_t parent) {
    // All three requests are sent before the first reply is read, which costs one round trip
    // instead of three.
    const auto attributes = xcb_get_window_attributes(x.c, id);
    const auto geometry = xcb_get_geometry(x.c, id);
    // Geometry is relative to the parent window; translating the window's origin to the root gives
    // its place on the screen.
    const auto place = xcb_translate_coordinates(x.c, id, x.root(), 0, 0);
    auto a = own(xcb_get_window_attributes_reply(x.c, attributes, nullptr));
    auto g = own(xcb_get_geometry_reply(x.c, geometry, nullptr));
    auto p = own(xcb_translate_coordinates_reply(x.c, place, nullptr));
    // The window may vanish between the requests, and a half-filled description is never returned.
    if (!a || !g || !p) return std::nullopt;
    WindowInfo info;
    info.id = id;
    info.parent = parent;
    info.x = p->dst_x;
    info.y = p->dst_y;
    info.width = g->width;
    info.height = g->height;
    info.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
    info.wmName = property(x, id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY).value_or("");
    // Prefers the UTF-8 title and falls back to WM_NAME for windows that do not set one.
    info.title =
        property(x, id, atom(x, "_NET_WM_NAME"), atom(x, "UTF8_STRING")).value_or(info.wmName);
    if (auto c = property(x, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
        // Two texts, each ended by a zero byte.
        info.instance = c->substr(0, c->find('\0'));
        // For the bytes "box", 0, "Box", 0 the instance is "box" and the class "Box". With nothing
        // after the first text, the class keeps its default.
        if (c->size() > info.instance.size() + 1) {
            const std::string rest = c->substr(info.instance.size() + 1);
            info.wmClass = rest.substr(0, rest.find('\0'));
        }
    }
    // The process id is what the client itself put on the window; without it, info.pid keeps its
    // default.
    if (auto pid = property(x, id, atom(x, "_NET_WM_PID"), XCB_ATOM_CARDINAL)) {
        const auto w = words(*pid);
        if (!w.empty()) info.pid = int(w[0]);
    }
    return info;
}

// Lists each window before its descendants. One that vanished meanwhile is left out together with
// everything below it.
void walk(const Connection& x, xcb_window_t window, std::vector<WindowInfo>& out) {
    for (xcb_window_t child : children(x, window)) {
        if (auto info = describe(x, child, window)) {
            out.push_back(*info);
            walk(x, child, out);
        }
    }
}

// The result points into the connection's setup data, so it must not be used once the connection
// is closed.
const xcb_visualtype_t* find_visual(const Connection& x, xcb_visualid_t id) {
    for (auto d = xcb_screen_allowed_depths_iterator(x.screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id) return v.data;
    return nullptr;
}

// One colour component of a pixel, scaled to 0..255.
int component(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    // A red mask of 0xF800 gives shift 11 and 5 bits, so a value of 31 becomes 255 and 16 becomes
    // 131. Wider components lose their low bits: 10 bits are shifted right by 2.
    const int shift = std::countr_zero(mask), bits = std::popcount(mask);
    const uint32_t value = (pixel & mask) >> shift;
    return bits >= 8 ? int(value >> (bits - 8)) : int(value * 255 / ((1u << bits) - 1));
}

void pause_briefly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Empty parts are dropped, so doubled separators do no harm, but the separator itself can never be
// a part. A plus key in a chord has to be given by its key name.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

Desktop Desktop::from_environment() {
    const char* name = std::getenv("DISPLAY");
    // Without DISPLAY the name is empty, which Connection refuses, so queries then find nothing.
    return Desktop(name ? name : "");
}

unsigned long Desktop::root() const {
    Connection x(display_);
    return x.ok() ? x.root() : 0;
}

bool Desktop::reachable() const {
    return Connection(display_).ok();
}

Desktop::Size Desktop::size() const {
    Connection x(display_);
    if (!x.ok()) return {};
    auto g = own(xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, x.root()), nullptr));
    return g ? Size{g->width, g->height} : Size{};
}

std::vector<WindowInfo> Desktop::windows() const {
    std::vector<WindowInfo> all;
    Connection x(display_);
    if (x.ok()) walk(x, x.root(), all);
    return all;
}

std::optional<WindowInfo> Desktop::window(unsigned long id) const {
    Connection x(display_);
    if (!x.ok()) return std::nullopt;
    xcb_window_t parent = 0;
    // Called only for the parent; its list of children is not used.
    children(x, xcb_window_t(id), &parent);
    return describe(x, xcb_window_t(id), parent);
}

bool Desktop::viewable(unsigned long id) const {
    const auto info = window(id);
    return info && info->viewable;
}

// Searches the whole tree, so a window that a window manager has put inside a frame is found too.
// The title must match exactly.
std::vector<unsigned long> Desktop::named(const std::string& title) const {
    std::vector<unsigned long> ids;
    for (const WindowInfo& w : windows())
        if (w.viewable && w.title == title) ids.push_back(w.id);
    return ids;
}

std::vector<unsigned long> Desktop::of_process(int pid) const {
    std::vector<unsigned long> ids;
    Connection x(display_);
    if (!x.ok() || pid <= 0) return ids;
    // Looks only at direct children of the root, unlike named(), so a window nested in a window
    // manager's frame is not listed.
    for (xcb_window_t child : children(x, x.root())) {
        const auto info = describe(x, child, x.root());
        if (info && info->viewable && info->pid == pid) ids.push_back(info->id);
    }
    return ids;
}

std::vector<std::string> Desktop::atoms(unsigned long id, const std::string& name) const {
    std::vector<std::string> names;
    Connection x(display_);
    if (!x.ok()) return names;
    const auto value = property(x, xcb_window_t(id), atom(x, name), XCB_ATOM_ATOM);
    if (!value) return names;
    for (uint32_t a : words(*value)) {
        auto reply = own(xcb_get_atom_name_reply(x.c, xcb_get_atom_name(x.c, a), nullptr));
        // An atom the server cannot name is skipped, so the result may be shorter than the
        // property.
        if (reply)
            names.emplace_back(xcb_get_atom_name_name(reply.get()),
                               size_t(xcb_get_atom_name_name_length(reply.get())));
    }
    return names;
}

std::vector<uint32_t> Desktop::cardinals(unsigned long id, const std::string& name) const {
    Connection x(display_);
    if (!x.ok()) return {};
    const auto value = property(x, xcb_window_t(id), atom(x, name), XCB_ATOM_CARDINAL);
    return value ? words(*value) : std::vector<uint32_t>{};
}

SizeHints Desktop::size_hints(unsigned long id) const {
    SizeHints hints;
    Connection x(display_);
    if (!x.ok()) return hints;
    const auto value =
        property(x, xcb_window_t(id), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    if (!value) return hints;
    const auto w = words(*value);
    // flags, four obsolete words (x, y, width, height), then the minimum and maximum sizes.
    constexpr uint32_t MIN_SIZE = 1u << 4, MAX_SIZE = 1u << 5;
    // Word 0 holds the flags, 1 to 4 are skipped, 5 and 6 are the minimum and 7 and 8 the maximum,
    // hence at least 9 words. A size whose flag is not set keeps its default.
    if (w.size() >= 9 && (w[0] & MIN_SIZE)) hints.minWidth = int(w[5]), hints.minHeight = int(w[6]);
    if (w.size() >= 9 && (w[0] & MAX_SIZE)) hints.maxWidth = int(w[7]), hints.maxHeight = int(w[8]);
    return hints;
}

// Looks before checking the time, so 0 seconds still gives one look. With several matches the
// first in walk order is returned.
unsigned long Desktop::wait_named(const std::string& title, double seconds) const {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto ids = named(title);
        if (!ids.empty()) return ids.front();
        if (Clock::now() >= end) return 0;
        pause_briefly();
    }
}

bool Desktop::wait_named_gone(const std::string& title, double seconds) const {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (named(title).empty()) return true;
        if (Clock::now() >= end) return false;
        pause_briefly();
    }
}

Image Desktop::capture(unsigned long id) const {
    Connection x(display_);
    if (!x.ok()) return {};
    // An id of 0 captures the whole screen.
    const xcb_window_t window = id ? xcb_window_t(id) : x.root();
    const auto info = describe(x, window, 0);
    if (!info || (id && !info->viewable)) return {};
    // The server refuses to read an image from a window that reaches past the screen. At x 500 on
    // a screen 1024 wide, a window 640 wide ends at 1140, so the result is an empty image.
    if (info->x < 0 || info->y < 0 || info->x + info->width > x.screen->width_in_pixels ||
        info->y + info->height > x.screen->height_in_pixels)
        return {};
    auto reply =
        own(xcb_get_image_reply(x.c,
                                xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              uint16_t(info->width), uint16_t(info->height), ~0u),
                                nullptr));
    if (!reply) return {};
    const xcb_visualtype_t* visual =
        find_visual(x, reply->visual ? reply->visual : x.screen->root_visual);
    const xcb_setup_t* setup = xcb_get_setup(x.c);
    int bitsPerPixel = 0, pad = 0;
    // The depth does not tell the storage size: pixels of depth 24 often take 32 bits. The format
    // list gives both that size and the row padding.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == reply->depth) {
            bitsPerPixel = f.data->bits_per_pixel;
            pad = f.data->scanline_pad;
        }
    // Has to come before the stride: when no format matched, pad is still 0 and would be a
    // divisor.
    if (!visual || (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)) return {};
    // Rows are padded to whole units of `pad` bits: 5 pixels of 24 bits are 120 bits, which with a
    // pad of 32 round up to 128, or 16 bytes.
    const size_t stride = (size_t(info->width) * size_t(bitsPerPixel) + size_t(pad) - 1) /
                          size_t(pad) * size_t(pad) / 8;
    const uint8_t* data = xcb_get_image_data(reply.get());
    // The loops below read stride times height bytes without further checks.
    if (size_t(xcb_get_image_data_length(reply.get())) < stride * size_t(info->height)) return {};
    const bool lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const int bytes = bitsPerPixel / 8;

    Image image;
    image.width = info->width;
    image.height = info->height;
    image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
    uint8_t* out = image.rgb.data();
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = data + stride * size_t(y);
        for (int px = 0; px < image.width; ++px) {
            const uint8_t* p = row + size_t(px) * size_t(bytes);
            uint32_t pixel = 0;
            // Builds the value lowest byte first. With the most significant byte first and 3 bytes
            // per pixel, i = 0 takes p[2].
            for (int i = 0; i < bytes; ++i)
                pixel |= uint32_t(p[lsbFirst ? i : bytes - 1 - i]) << (8 * i);
            *out++ = uint8_t(component(pixel, visual->red_mask));
            *out++ = uint8_t(component(pixel, visual->green_mask));
            *out++ = uint8_t(component(pixel, visual->blue_mask));
        }
    }
    return image;
}

bool Desktop::focus(unsigned long id) const {
    // A status of 0 only says that xdotool ran, so the loop below asks the server until the focus
    // has really arrived.
    if (tool({"xdotool", "windowfocus", std::to_string(id)}, 10).status != 0) return false;
    const auto end = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        {
            // Lives in its own block so that the connection is closed before each pause.
            Connection x(display_);
            if (!x.ok()) return false;
            auto reply = own(xcb_get_input_focus_reply(x.c, xcb_get_input_focus(x.c), nullptr));
            // The window, or a window inside it, has the focus.
            for (xcb_window_t w = reply ? reply->focus : 0; w != 0;) {
                if (w == id) return true;
                if (w == x.root()) break;
                xcb_window_t parent = 0;
                // If the focus is on no real window, the query fails, parent stays 0 and the climb
                // ends.
                children(x, w, &parent);
                if (parent == w) break;
                w = parent;
            }
        }
        if (Clock::now() >= end) return false;
        pause_briefly();
    }
}

bool Desktop::type(unsigned long id, const std::string& keys) const {
    if (!focus(id)) return false;
    std::vector<std::string> argv{"xdotool", "key", "--delay", "30"};
    for (const std::string& k : split(keys, ' ')) argv.push_back(k);
    return tool(argv).status == 0;
}

bool Desktop::press(unsigned long id, const std::string& chord, double seconds) const {
    if (!focus(id)) return false;
    // "ctrl+shift+a" presses ctrl, shift and a in that order and releases them in reverse, so the
    // modifiers enclose the key.
    const std::vector<std::string> keys = split(chord, '+');
    std::vector<std::string> argv{"xdotool"};
    for (const std::string& k : keys) argv.insert(argv.end(), {"keydown", k});
    // One xdotool process presses, holds and releases. The hold counts against tool's time limit,
    // and when that runs out xdotool is killed before the releases, so keep `seconds` well below
    // it.
    argv.insert(argv.end(), {"sleep", std::to_string(seconds)});
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) argv.insert(argv.end(), {"keyup", *k});
    return tool(argv).status == 0;
}

// Goes to whichever window has the focus, so call focus first. The key stays down until key_up.
bool Desktop::key_down(const std::string& key) const {
    return tool({"xdotool", "keydown", key}).status == 0;
}

bool Desktop::key_up(const std::string& key) const {
    return tool({"xdotool", "keyup", key}).status == 0;
}

bool Desktop::click(unsigned long id, int x, int y) const {
    // The coordinates count from the window's top left corner. The short sleep lets the program
    // see the pointer arrive before the button goes down.
    return tool({"xdotool", "mousemove", "--window", std::to_string(id), std::to_string(x),
                 std::to_string(y), "sleep", "0.1", "click", "1"})
               .status == 0;
}

bool Desktop::close_box(unsigned long id) const {
    Connection x(display_);
    if (!x.ok()) return false;
    const xcb_atom_t protocols = atom(x, "WM_PROTOCOLS"), close = atom(x, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || close == XCB_ATOM_NONE) return false;
    // The same message a window manager sends for its close button: the type is WM_PROTOCOLS and
    // the first word names the request. With an empty event mask it goes to the client that
    // created the window.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(id);
    event.type = protocols;
    event.data.data32[0] = close;
    event.data.data32[1] = XCB_CURRENT_TIME;
    const auto sent = xcb_send_event_checked(x.c, 0, xcb_window_t(id), XCB_EVENT_MASK_NO_EVENT,
                                             reinterpret_cast<const char*>(&event));
    // Waits for the server's verdict, which needs the checked form of the send. True means the
    // message was accepted, not that the window has closed.
    xcb_generic_error_t* error = xcb_request_check(x.c, sent);
    const bool delivered = error == nullptr;
    std::free(error);
    return delivered;
}

// Keys sent before the box takes input are lost, so they are repeated, with up to a second of
// looking after each of 10 tries. A hidden window, a destroyed one and an unreachable server all
// count as closed.
bool Desktop::type_until_closed(unsigned long id, const std::string& keys) const {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!viewable(id)) return true;
        // The result is ignored because the box may close just before the keys are sent;
        // viewable() decides.
        type(id, keys);
        for (int i = 0; i < 10 && viewable(id); ++i) pause_briefly();
    }
    return !viewable(id);
}

// Same scheme as type_until_closed, with a click at a point inside the window.
bool Desktop::click_until_closed(unsigned long id, int x, int y) const {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!viewable(id)) return true;
        click(id, x, y);
        for (int i = 0; i < 10 && viewable(id); ++i) pause_briefly();
    }
    return !viewable(id);
}

Result Desktop::tool(const std::vector<std::string>& argv, double seconds) const {
    // DISPLAY is set for the child alone, so the tool reaches the same server as the queries and
    // the test's own environment stays as it is.
    return run(argv, Environment().set("DISPLAY", display_), seconds);
}

}  // namespace harness
