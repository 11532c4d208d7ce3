// The end of the connection to the X server while the game runs (the server stopped or
// crashed, the session ended). Xlib reports it to one process-wide handler and ends the
// process when that handler returns; nothing of the display can be used any more. The game
// gets one chance to keep what matters (its settings) before the process ends with exit code
// 1 and a line on standard error.
#pragma once

// What to do before the process ends; runs on the thread that found the loss, at most once.
using DisplayLossAction = void (*)();

// Makes the action run when the X connection is lost. Install it once the video system runs;
// a null action only ends the process with the message.
void on_display_loss(DisplayLossAction action);
