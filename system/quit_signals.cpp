/*
 * Passes both calls straight to the platform layer, keeping no state.
 */
#include "system/quit_signals.h"

#include "platform/quit_signals.h"

void watch_quit_signals() {
    install_quit_signals();
}

int quit_signal_arrived() {
    return quit_signal_received();
}
