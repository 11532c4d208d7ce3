// Modal requesters: the colour picker for the balloon and a message box with OK, Yes/No or
// Yes/No/Cancel buttons. Both block until the player answers; the frame loop does not run
// meanwhile. Texts are ISO Latin-1.
#pragma once

#include <string_view>

// Message box flags and results.
inline constexpr int REQUEST_YES_NO = 1;
inline constexpr int REQUEST_YES_NO_CANCEL = 2;  // only when the Yes/No bit is clear
inline constexpr int ANSWER_OK = 6;              // OK or "Yes"
inline constexpr int ANSWER_NO = 7;
inline constexpr int ANSWER_CANCEL = 2;

// The colour chosen in the picker, which starts from the given colour (white for -1), or -1
// when the player cancelled or the picker could not open. Colours hold red in the low byte.
int colour_requester(int colour);

// Shows the box and returns ANSWER_OK, ANSWER_NO or ANSWER_CANCEL. Return presses "Yes" (or OK);
// Escape presses OK alone, or "No" in the Yes/No/Cancel box. Closing the box with the window's
// close box counts as OK when it is the only button and as "No" otherwise. 0 when the box could
// not be shown.
int message_requester(std::string_view title, std::string_view text, int flags = 0);
