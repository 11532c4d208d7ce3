// The browser host: the page's frame callback runs the game, and the page's script
// (platform/web/page_library.js) does the rest.
#include <emscripten.h>

#include "platform/host.h"

extern "C" {
// From platform/web/page_library.js.
int sf_page_toggle_full_screen();
void sf_page_keep_files();
void sf_page_frame_shown();
void sf_page_run_ending();
}

namespace {

HostLoopPass loopPass = nullptr;
HostLoopEnd loopEnd = nullptr;

void run_one_pass() {
    if (!loopPass) return;
    if (loopPass()) {
        sf_page_frame_shown();
        return;
    }
    loopPass = nullptr;
    emscripten_cancel_main_loop();
    // The page shows its still screen once the end (which saves, then leaves) is over.
    sf_page_run_ending();
    loopEnd();
}

}  // namespace

// The page calls this when the tab is hidden, since a hidden tab gets no frames: the first
// pass lets the game see it, the second is the held one that stops the clock and the sounds.
// Without it the clock and the sounds would run on until the tab is shown again.
extern "C" EMSCRIPTEN_KEEPALIVE void sf_host_pass_now() {
    run_one_pass();
    run_one_pass();
}

void host_run_loop(HostLoopPass pass, HostLoopEnd end) {
    loopPass = pass;
    loopEnd = end;
    // 0: at the display's own rate, from requestAnimationFrame; a hidden tab gets no calls.
    emscripten_set_main_loop(run_one_pass, 0, 1);
}

bool host_paces_frames() {
    return true;
}

bool host_has_threads() {
    return false;
}

bool host_toggle_full_screen() {
    return sf_page_toggle_full_screen() != 0;
}

void host_keep_written_files() {
    sf_page_keep_files();
}
