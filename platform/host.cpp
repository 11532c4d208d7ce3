// The desktop host: a plain loop, real threads, a real file system.
#include "platform/host.h"

#include <signal.h>

#include <cerrno>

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

bool host_process_running(int pid) {
    // Signal 0 only asks whether the process exists; ESRCH is the one answer meaning it does
    // not (EPERM: it exists and belongs to someone else).
    return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
}
