#include "windows/display_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>

namespace {

LostDisplayAction lossAction = nullptr;
bool acting = false;

int on_io_error(Display*) {
    // A second loss reported from inside the action itself must not run it again.
    if (!acting && lossAction) {
        acting = true;
        lossAction();
    }
    std::fputs("Skyfloater: the connection to the display was lost.\n", stderr);
    std::fflush(stderr);
    // Xlib would end the process if this returned; ending here skips the exit handlers of
    // libraries that would talk to the vanished server.
    _exit(1);
}

}  // namespace

void when_display_lost(LostDisplayAction action) {
    lossAction = action;
    XSetIOErrorHandler(on_io_error);
}
