// The browser's display is the page, which lasts as long as the program: nothing is ever lost,
// so the action is kept and never run.
#include "platform/display_loss.h"

void on_display_loss(DisplayLossAction) {}
