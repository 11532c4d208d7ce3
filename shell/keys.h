// The keys that are neither steering nor firing, read once per frame after the frame is shown:
// R (a new run), W (after a game over: watch the run just ended, shell/replay_player.h),
// S (sound effects), M (music, muted without restarting it), Shift+F (relaunch in
// the other screen mode), Shift+I (immortality), Space (one new random balloon colour per press),
// C (the colour picker, in a window only) and Escape (quit after this frame). F12 saves a
// screenshot into "screens/" in the save folder (system/save_folder.h). When no sound device
// could be opened, S and M change nothing and show NO_SOUND_DEVICE_TEXT.
#pragma once

#include <string>

#include "system/dates.h"

inline constexpr const char* NO_SOUND_DEVICE_TEXT = "No sound device";

// After the frame was shown: every toggle and quit key in its order. Shift+F does not return.
void handle_keys();

// The keys' own actions, which a replay repeats where the run took them; each is noted in the
// run's recording while one is made.
// S: sound effects on or off, confirmed in the message box.
void toggle_sound();
// M: the music audible or muted (it plays on silently), confirmed in the message box.
void toggle_music();
// Shift+I: immortality on or off, confirmed in the message box.
void toggle_immortality();
// Space: the balloon in a random colour (one draw of the random sequence), with "pop".
void random_balloon_colour();
// The colour picker's answer: the balloon in that colour value.
void choose_balloon_colour(int colour);

// Right after the frame was presented, so the picture is the one just shown: F12 released
// saves the screen; a screenshot that could not be saved is reported on standard error.
void handle_screenshot_key();

// The file name of a screenshot taken at the date: the save folder + "screens/" + yyyymmddhhiiss
// + ".png" ("./screens/..." while the game saves in its data folder); when a file of that name
// exists (a shot earlier in the same second), the first free of yyyymmddhhiiss_2.png,
// yyyymmddhhiiss_3.png and so on.
std::string screenshot_name(DateValue date);

// Grabs the whole screen and saves it as a PNG under screenshot_name(), making the folders when
// they are missing. Returns 1 when the file was written.
int save_screenshot();
