// Pause: P pauses and resumes the run; a window that loses the keyboard focus pauses it too,
// and a window that is minimised or hidden holds it while nothing of it can be seen.
//
// While the run is held nothing of it advances: the frame loop runs no frame, the clock the
// game reads stands still (so no timer, animation or beat moves), every sound is paused where it
// is, and the random sequence is not drawn from. A paused, visible window shows the run's last
// picture with the centre message "Paused - press P", drawn only when the picture must be made
// again (on entering the pause, after it was uncovered, resized or shown again); a hidden or
// minimised window draws nothing. Either way the loop waits for host events, waking a few times
// a second at most. P resumes (once the window can be seen), Escape and the close box quit; the
// run then continues exactly where it stopped.
#pragma once

inline constexpr const char* PAUSE_TEXT = "Paused - press P";

// True while the run is held (paused or hidden).
bool run_held();
// True while the run is paused by the player or by the focus loss.
bool run_paused();

// Pauses the run, or resumes it when it is paused. From the toggle keys after a frame.
void toggle_pause();

// Takes one window event code of the frame's pump: losing the focus pauses, and minimising or
// hiding the window holds the run until it is shown again.
void note_window_event(int code);

// A dialog of the game's own (the colour picker) took the focus: focus losses do not pause
// until the game's window has had the focus again.
void forgive_focus_loss();

// One pass of the frame loop while the run is held: waits for host events (at most
// HELD_WAIT_MS), acts on them and on the keys, and draws the paused picture when needed.
void run_held_pass();

inline constexpr int HELD_WAIT_MS = 250;
