// The browser host: the page's frame callback runs the game, and the page's script
// (platform/web/page_library.js) does the rest.
#include <emscripten.h>

#include "platform/host.h"

extern "C" {
// From platform/web/page_library.js.
int sf_page_toggle_full_screen();
void sf_page_keep_files();
void sf_page_frame_shown();
}

namespace {

HostLoopPass loopPass = nullptr;
HostLoopEnd loopEnd = nullptr;

void run_one_pass() {
    if (loopPass()) {
        sf_page_frame_shown();
        return;
    }
    emscripten_cancel_main_loop();
    loopEnd();
}

}  // namespace

void host_run_loop(HostLoopPass pass, HostLoopEnd end) {
    loopPass = pass;
    loopEnd = end;
    // 0: at the display's own rate, from requestAnimationFrame; a hidden tab gets no calls.
    emscripten_set_main_loop(run_one_pass, 0, 1);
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
