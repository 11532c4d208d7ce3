// Stopping SDL's video in a test process with the GL driver kept loaded until the process ends,
// as the game keeps it.
#pragma once

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/video.h"

namespace harness {

// Mesa's GL driver keeps what its one-time start-up allocates in its own static data. The game
// keeps its display, and with it the driver, until it exits; a test that stops SDL's video to
// move on to another X server closes the display, which unloads the driver, and LeakSanitizer
// then finds that memory referenced by nothing. Every DRI driver loaded now is marked never to
// be unloaded, so the test process keeps it as the game does.
inline void keep_gl_drivers_loaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const char* path = info->dlpi_name;
            if (path != nullptr && std::strstr(path, "_dri.so") != nullptr)
                static_cast<std::vector<std::string>*>(found)->push_back(path);
            return 0;
        },
        &drivers);
    // Opened again, already loaded, never closed: only the mark matters.
    for (const std::string& path : drivers)
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// Stops SDL's video, as a test does to move on to another X server or to start it afresh,
// with the GL driver kept loaded.
inline void stop_video() {
    keep_gl_drivers_loaded();
    video_stop();
}

}  // namespace harness
