// The end of the connection to the display while the game runs (the X server stopped or
// crashed, the session ended). Nothing of the display can be used any more and the process
// ends with exit code 1 and a line on standard error; the game gets one chance first to keep
// what matters (its settings). The platform layer implements this with Xlib's one process-wide
// handler for a lost connection, which ends the process once it returns.
#pragma once

// What to do before the process ends; runs on the thread that found the loss, at most once.
using LostDisplayAction = void (*)();

// Makes the action run when the display is lost. Call it once the screen is open; a null
// action only ends the process with the message.
void when_display_lost(LostDisplayAction action);
