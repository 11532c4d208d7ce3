// The browser's colour picker is the page's own colour input. A page cannot wait for the
// player inside a frame callback, so picking takes two calls: the first opens the input with
// the colour given and answers "cancelled"; once the player has chosen, the page presses the
// same key again (C), and that call answers with the chosen colour.
#include "platform/colour_picker.h"

extern "C" {
// From platform/web/page_library.js: 1 and the colour (0xRRGGBB) when the player chose one
// since the input was opened, else opens it on the colour given and returns 0.
int sf_page_pick_colour(int rgb, int* chosen);
}

bool pick_colour(const char*, uint16_t* red, uint16_t* green, uint16_t* blue) {
    const int shown = (*red >> 8) << 16 | (*green >> 8) << 8 | (*blue >> 8);
    int chosen = 0;
    if (!sf_page_pick_colour(shown, &chosen)) return false;
    *red = uint16_t(((chosen >> 16) & 255) * 256);
    *green = uint16_t(((chosen >> 8) & 255) * 256);
    *blue = uint16_t((chosen & 255) * 256);
    return true;
}
