// The heads-up texts and the score: the distance flown in ABU with the record kept in memory
// (the settings file stores it at quit), the score text in the top-left corner that slides in
// from above after each intro and is framed in the beat's colours once the run beats the
// record, with the record beside it once there is one, and the version text that sinks out of
// view as the intro's camera starts to move.
#pragma once

#include <string>

// The project's version, as the build names it.
inline constexpr const char* VERSION_TEXT = "v" SF_PROJECT_VERSION;

// The distance of this frame; raises the run's best and, past it, the record (cheered with
// "wind" and "wahoo" when an earlier record is beaten). Not in the game-over state.
void update_distance();

// "Survived 12.3 ABU".
std::string score_text();

// The record beside the score text: "Record: 104.1 ABU" while the run has not beaten it,
// "Record: 104.1 ABU beaten!" (the record it beat) once it has, and "" while there is no record
// to show (no record yet, or this run is setting the very first one).
std::string record_text();

// Colour of the score text's frame: the sky tints in another byte order.
int score_frame_colour();

// Once per world step: the score text slides one pixel further in from above, to 5 % of the
// screen's height, while playing.
void slide_score_text();

// Flat drawing pass, on the current canvas: the score text (and the record text to its right,
// one margin further on) while playing, the version text during the intro (sinking with the
// camera as drawn). Each does nothing in the other states.
void draw_score_text();
void draw_version_text();
