// The picture between two world steps. When the display shows frames at another rate than the
// world takes steps, each frame is drawn at a weight between where things stood before the last
// step (0) and where the step left them (1): the balloon with its tilt, the camera (and with it
// the backdrop), the string, the objects and the shots. Something that appeared during the last
// step has nowhere to come from and is drawn where it is; something removed is not drawn.
// Weight 1, the default, draws the step's own picture: the classic pace (one step per frame)
// never remembers anything and always draws that.
#pragma once

// Keeps where everything drawn stands, before a step moves it. Called before a frame's last
// step; every record the step adds afterwards is drawn where it is.
void remember_step_start();
// Forgets what was remembered: the next pictures are the last step's own until the next
// remember_step_start. For jumps that must not be blended, such as a new run.
void forget_step_start();

// The weight of the pictures drawn from now on, within 0 and 1.
void set_blend_weight(float weight);
// The weight in use: the weight set, or 1 while nothing is remembered.
float blend_weight();

// A value from where it stood to where it is, at the weight in use.
float blended(float from, float to);

// The camera's left edge as drawn.
float drawn_camera_x();

// The balloon as drawn: its world position and tilt.
struct DrawnBalloon {
    float worldX, worldY, tilt;
};
DrawnBalloon drawn_balloon();
