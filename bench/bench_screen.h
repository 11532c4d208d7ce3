// The screen of the drawing benchmarks: a 640 x 480 screen in window 0 on the X server
// in DISPLAY (an X server with GLX, e.g. Xvfb with Mesa's software GL), with the event queue,
// the windows, the sprites, the transformed sprites, image decoding with the game's codecs,
// the drawing and the fonts started. Opened once per program; every benchmark that asks after
// that shares it.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "display/canvas.h"
#include "display/image_codec.h"
#include "display/screen.h"
#include "display/sprite.h"
#include "display/text.h"
#include "display/transformed_sprite.h"
#include "shell/startup.h"
#include "windows/windows.h"

// False without a display, or when the window or its screen could not be opened.
inline bool open_bench_screen() {
    static int state = 0;
    if (state != 0) return state == 1;
    state = -1;
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    init_event_queue();
    init_windows();
    init_sprites();
    init_transformed_sprites();
    init_image_decoding();
    init_drawing();
    init_fonts();
    register_image_codecs();
    const ObjectId host = open_window(0, 0, 0, 640, 480, "Skyfloater benchmark", 0);
    if (host == 0 || open_window_screen(static_cast<uint32_t>(host), 0, 0, 640, 480) != 1)
        return false;
    state = 1;
    return true;
}
