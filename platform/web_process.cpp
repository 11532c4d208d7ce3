// The browser's processes: the page is the only program, and it starts none.
#include "platform/process.h"

#include <unistd.h>

int current_process_id() {
    // The browser's C library gives the page a fixed id, the same at every visit.
    return int(getpid());
}

bool process_running(int) {
    // One page writes the files; a temporary file of an earlier visit has no writer any more.
    return false;
}

std::string running_program_file() {
    // A page has no program file on a disk.
    return {};
}

bool start_detached(const std::string&, const std::vector<std::string>&, const std::string&) {
    // A page cannot start programs.
    return false;
}
