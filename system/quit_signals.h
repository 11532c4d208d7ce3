// Requests to end the program that come from outside as signals: SIGTERM (kill, logout),
// SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal went away). Once watched, a signal is
// only noted; the frame loop asks quit_signal_arrived and ends the game through its normal quit
// path. A second of these signals while the first is still being acted on ends the process at
// once with that signal's default effect, so a game stuck in its quit path can still be
// stopped. The platform layer implements these with POSIX signal handlers.
#pragma once

// Starts noting the three signals. Safe to call more than once.
void watch_quit_signals();

// The first of the signals that arrived since watch_quit_signals, or 0 when none did.
int quit_signal_arrived();
