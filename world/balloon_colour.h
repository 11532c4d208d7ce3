// Balloon colouring: sprite number 1 is the template, painted in two marker reds (lit
// (255, 0, 0) and shaded (225, 37, 37)) and magenta where it is transparent; recolour_balloon
// copies it into sprite number 0, the balloon the game draws through transformed sprite 0, and
// paints the markers in a colour and a 7/8 shade of it.
#pragma once

// The balloon's sprite numbers: the template loaded from its file, and the balloon in its colour,
// which is also the number of the transformed sprite it is drawn through.
inline constexpr int BALLOON_TEMPLATE_SPRITE = 1;
inline constexpr int BALLOON_SPRITE = 0;

// The shade of a colour value (red low byte): each component x 7 / 8, truncated.
int balloon_shade(int colour);

// The colour the balloon is drawn in: its colour value, or the template's own lit red
// (255, 0, 0) while it has none (a negative colour).
int balloon_shown_colour();

// Rebuilds sprite 0 from the template in `colour` (a colour value), or in the template's own
// red for a negative colour, which leaves game.balloonColour as it is. Makes transformed sprite
// 0 on the first call.
void recolour_balloon(int colour);
