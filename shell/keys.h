// The keys that are neither steering nor firing, read once per frame after the frame is shown:
// R (a new run), S (sound effects), M (music, muted without restarting it), Shift+F (relaunch in
// the other screen mode), Shift+I (immortality), Space (one new random balloon colour per press),
// C (the colour picker, in a window only) and Escape (quit after this frame). F12 saves a
// screenshot into "./screens/".
#pragma once

#include <string>

// Frame phase 17: every toggle and quit key in its order. Shift+F does not return.
void handle_keys();

// Frame phase 16, right after the frame was presented: F12 released saves the screen.
void handle_screenshot_key();

// The file name of a screenshot taken now: "./screens/" + yyyymmddhhiiss + ".png".
std::string screenshot_name();

// Grabs the whole screen and saves it as a PNG under screenshot_name(), making the folder when
// it is missing. Returns 1 when the file was written.
int save_screenshot();
