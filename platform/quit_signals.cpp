#include "system/quit_signals.h"

#include <signal.h>

namespace {

constexpr int QUIT_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t received = 0;

// Runs in signal context: only async-signal-safe calls.
void on_quit_signal(int number) {
    if (received == 0) {
        received = number;
        return;
    }
    // Asked again: the default effect, delivered as soon as this handler returns (the signal
    // is blocked while its handler runs).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    raise(number);
}

}  // namespace

void watch_quit_signals() {
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    // While one of them is handled, the others wait, so the flag is set by one handler only.
    for (int number : QUIT_SIGNALS) sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (int number : QUIT_SIGNALS) sigaction(number, &action, nullptr);
}

int quit_signal_arrived() {
    return received;
}
