// Requests to end the program that come from outside as signals: SIGTERM (kill, logout),
// SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal went away). The handler only notes
// that one came; the frame loop asks quit_signal_received and ends the game through its
// normal quit path. A second of these signals while the first is still being acted on ends
// the process at once with that signal's default effect, so a game stuck in its quit path can
// still be stopped.
#pragma once

// Installs the handler for the three signals. Safe to call more than once.
void install_quit_signals();

// The first of the signals that arrived since install_quit_signals, or 0 when none did.
int quit_signal_received();
