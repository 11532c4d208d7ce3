/*
 * Passes the action straight on to the platform layer's on_display_loss.
 */
#include "windows/display_loss.h"

#include "platform/display_loss.h"

void when_display_lost(LostDisplayAction action) {
    on_display_loss(action);
}
