// The browser's display is the page, which lasts as long as the program: nothing is ever lost,
// so the action is never run.
#include "windows/display_loss.h"

void when_display_lost(LostDisplayAction) {}
