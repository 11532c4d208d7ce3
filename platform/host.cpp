// The desktop host: a plain loop, real threads, a real file system.
#include "platform/host.h"

void host_run_loop(HostLoopPass pass, HostLoopEnd end) {
    while (pass()) {
    }
    end();
}

bool host_paces_frames() {
    return false;
}

bool host_has_threads() {
    return true;
}

bool host_toggle_full_screen() {
    return false;
}

void host_keep_written_files() {}
