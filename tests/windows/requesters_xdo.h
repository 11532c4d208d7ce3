// Test helpers that act on the X server like a person would: find a window by its title, look at
// it (a capture through ImageMagick's import) and press keys or click in it (xdotool). Used by
// the requester tests and the shell's end-to-end tests; all waits are bounded.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace xdo {

// Runs a shell command and returns its output without the trailing line end. The output goes
// through a file, not a pipe: a message box process forked meanwhile (SDL forks one for each box)
// would inherit a pipe's write end and keep the reader waiting until the box is closed.
inline std::string run(const std::string& command) {
    static int serial = 0;
    const std::string file = "/tmp/xdo_run_" + std::to_string(getpid()) + "_" +
                             std::to_string(__atomic_add_fetch(&serial, 1, __ATOMIC_RELAXED));
    std::string out;
    if (std::system(("( " + command + " ) > " + file + " 2>/dev/null").c_str()) != -1) {
        std::ifstream in(file, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::remove(file.c_str());
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// The ids of the viewable windows whose title is exactly `title` (read with xwininfo, which
// also knows UTF-8 titles).
inline std::vector<unsigned long> windows_named(const std::string& title) {
    std::vector<unsigned long> ids;
    const std::string list =
        run("xwininfo -root -tree 2>/dev/null | grep -F '\"" + title + "\": ' | awk '{print $1}'");
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find('\n', at);
        if (end == std::string::npos) end = list.size();
        const std::string id = list.substr(at, end - at);
        at = end + 1;
        if (id.empty()) continue;
        if (run("xwininfo -id " + id + " 2>/dev/null | grep -c IsViewable") == "1")
            ids.push_back(std::stoul(id, nullptr, 16));
    }
    return ids;
}

// The id of a viewable window titled `title`, waiting up to `seconds`; 0 if none appeared.
inline unsigned long wait_window(const std::string& title, int seconds = 20) {
    for (int i = 0; i < seconds * 10; ++i) {
        const auto ids = windows_named(title);
        if (!ids.empty()) return ids.front();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

// True once no viewable window has that title any more (bounded wait).
inline bool wait_window_gone(const std::string& title, int seconds = 20) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (windows_named(title).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

inline void focus(unsigned long window) {
    run("xdotool windowfocus " + std::to_string(window) + " 2>/dev/null");
}

// Focuses the window and types the keys (xdotool key names, separated by spaces).
inline void keys(unsigned long window, const std::string& names) {
    focus(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run("xdotool key --delay 30 " + names);
}

// Holds a key down (or lets it go) on the focused window.
inline void key_down(const std::string& name) {
    run("xdotool keydown " + name);
}
inline void key_up(const std::string& name) {
    run("xdotool keyup " + name);
}

inline bool viewable(unsigned long window) {
    return run("xwininfo -id " + std::to_string(window) + " 2>/dev/null | grep -c IsViewable") ==
           "1";
}

// Types the keys until the window has gone (a box that maps before it listens can miss the
// first try); false when it is still there after ten tries.
inline bool keys_until_closed(unsigned long window, const std::string& names) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!viewable(window)) return true;
        keys(window, names);
        for (int i = 0; i < 10 && viewable(window); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !viewable(window);
}

// A left click at (x, y) of the window's content.
inline void click(unsigned long window, int x, int y) {
    run("xdotool mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " +
        std::to_string(y) + " sleep 0.1 click 1");
}

// Clicks at (x, y) until the window has gone; false when it is still there after ten tries.
inline bool click_until_closed(unsigned long window, int x, int y) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!viewable(window)) return true;
        click(window, x, y);
        for (int i = 0; i < 10 && viewable(window); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return !viewable(window);
}

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool empty() const { return width == 0; }
    const unsigned char* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    bool is(int x, int y, int r, int g, int b, int tolerance = 0) const {
        const unsigned char* p = at(x, y);
        return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
               std::abs(p[2] - b) <= tolerance;
    }
};

// Reads a binary PPM (P6, maxval 255).
inline Image read_ppm(const std::string& file) {
    Image image;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval != 255) {
        return {};
    }
    in.get();
    image.rgb.resize(size_t(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    if (!in) return {};
    return image;
}

// What the window shows now.
inline Image capture(unsigned long window) {
    const std::string file =
        "/tmp/xdo_capture_" + std::to_string(getpid()) + "_" + std::to_string(window) + ".ppm";
    run("import -window " + std::to_string(window) + " -depth 8 ppm:" + file + " 2>/dev/null");
    Image image = read_ppm(file);
    std::remove(file.c_str());
    return image;
}

// The horizontal runs of one colour in row y: [first x, last x] pairs, left to right.
inline std::vector<std::pair<int, int>> colour_runs(const Image& image, int y, int r, int g,
                                                    int b) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width; ++x) {
        if (!image.is(x, y, r, g, b)) continue;
        int end = x;
        while (end + 1 < image.width && image.is(end + 1, y, r, g, b)) ++end;
        runs.push_back({x, end});
        x = end;
    }
    return runs;
}

}  // namespace xdo
