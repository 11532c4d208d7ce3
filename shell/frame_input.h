// The frame's input, read once per frame after the window events: the steering from the arrow
// keys and game pad 0, the fire control, and the clock.
#pragma once

#include "world/world_frame.h"

// The devices' part of the frame's input: the keyboard's view for this frame, the game pads as they
// are attached and removed (a pad plugged in is used from this frame on, a pad pulled out steers
// and fires no more from this frame on), and a reading of pad 0.
void refresh_input_devices();

// Reads this frame's input. The steering keys are read in every frame, so that a release
// during the intro or game over is used up there and never counts as the first tap of a double
// tap; the world gets the steering only while the balloon is steered (all false otherwise). The
// release tests ask Left before Right and Up before Down, the second only when the first is
// false. The pad counts only when one is attached.
FrameInput read_frame_input();
