// The frame's input, read once per frame after the window events: the steering from the arrow
// keys and game pad 0, the fire control, and the clock.
#pragma once

#include "world/world_frame.h"

// Reads this frame's input. The steering is read only while the balloon is steered, since
// asking for a key's release consumes it; the release tests ask Left before Right and Up before
// Down, the second only when the first is false. The pad counts only when one was found.
FrameInput read_frame_input();
