// The steady pace: the world takes STEPS_PER_SECOND steps a second whatever the display and the
// machine do, while the picture is drawn as often as the display shows frames, placed between
// the last two steps. This module is the schedule alone, pure arithmetic on clock readings; the
// game loop runs the steps and draws, the desktop and the browser each present in their own way.
//
// A schedule counts from its second clock reading: step k brings the world to k step times
// (k / STEPS_PER_SECOND s) after it, and hands the world the millisecond clock reading of that
// moment, so the world's clock advances by 1000 / STEPS_PER_SECOND ms a step (13 or 14 whole
// milliseconds, never drifting from the real clock). A frame that comes within a small share of a
// step of a step's time counts as in step with it: frames in step with the steps (a 75 Hz display)
// each show exactly one step's picture.
//
// When more than MAX_CATCH_UP_STEPS steps are due at once (the process was stalled, or drawing
// is slower than a few steps), only the last MAX_CATCH_UP_STEPS of them run and the time before
// them is dropped: the world's clock then jumps forward as the real clock did, so timers, the
// beat and the music stay together, and no frame ever has more steps to run than that.
#pragma once

#include <cstdint>

// The world's steps per second.
inline constexpr int STEPS_PER_SECOND = 75;
// The most steps one frame runs to catch up, a quarter of a second: a process the scheduler
// kept waiting that long on a busy machine loses no time. Beyond that, time is dropped.
inline constexpr int MAX_CATCH_UP_STEPS = 19;
// A frame within 1 / STEP_TOLERANCE_PARTS of a step of a step's time counts as in step with it.
inline constexpr int STEP_TOLERANCE_PARTS = 256;

// Frames that come sooner after each other than this, QUICK_FRAMES_LIMIT times in a row, show
// that a present said to wait for the display does not (no display refreshes 500 times a
// second, and a present that waits never comes back early twice running).
inline constexpr int64_t QUICKEST_REFRESH_US = 2000;
inline constexpr int QUICK_FRAMES_LIMIT = 16;

struct StepSchedule {
    bool primed = false;       // the first reading was taken
    bool started = false;      // the second one, which the step times count from
    int64_t originUs = 0;      // the clock reading step times count from
    int64_t stepsDone = 0;     // the world stands at this step's time (dropped steps included)
    int64_t stepsDropped = 0;  // steps whose time was dropped after stalls
    // What run_steady_pass notes of the frames: when the last one started, how many in a row
    // came quicker than any refresh, and whether presenting was found not to wait after all.
    int64_t lastFrameUs = -1;
    int quickFrames = 0;
    bool presentDoesNotWait = false;
};

// The steps due at this clock reading (microseconds), 0 to MAX_CATCH_UP_STEPS; where more are
// due it drops the time of the others first. The first two readings find no step due; the
// second starts the schedule. (The first is taken before the first picture is presented; a
// present that waits for the display returns at a refresh, so counting from the frame after it
// puts the steps in step with a display that refreshes STEPS_PER_SECOND times a second.) A clock
// that reads earlier than before finds no step due.
int steps_due(StepSchedule& schedule, int64_t nowUs);

// Counts the next step as run and returns its millisecond clock reading, the `now` of that
// world step (the program clock's milliseconds, wrapping as elapsed_ms does).
int32_t begin_step(StepSchedule& schedule);

// The millisecond clock reading of step k (k steps' time after the start).
int32_t step_clock_ms(const StepSchedule& schedule, int64_t step);
// The clock reading in microseconds at which step k's time comes (rounded up).
int64_t step_time_us(const StepSchedule& schedule, int64_t step);

// Where a picture drawn at this clock reading lies between the world before the last step
// (0) and after it (1): 1 when it is in step with the last step, or when steps still due were
// not run (the picture then shows the last step). Always within 0 and 1.
float picture_weight(const StepSchedule& schedule, int64_t nowUs);

// When presenting does not wait for the display: the clock reading at which the frame after
// one drawn at nowUs is due, the time of the first step that picture did not reach. Always
// after nowUs once the schedule has started.
int64_t next_frame_due_us(const StepSchedule& schedule, int64_t nowUs);

// What a display frame of the steady pace runs on. The desktop gives the program clock, the
// game's steady frame, its present and a real sleep; the tests give fakes.
struct SteadyDriver {
    int64_t (*clock_us)();
    // The frame's due steps and its picture at this clock reading.
    void (*run_frame)(StepSchedule& schedule, int64_t nowUs);
    // Shows the picture; it may wait for the display.
    void (*present)();
    void (*sleep_us)(int64_t us);
    // Presenting waits for the display's refresh, so the frames come at the display's rate;
    // otherwise the pass sleeps until the next frame is due instead of drawing again at once.
    bool presentWaits;
};

// One display frame: reads the clock, runs the frame, presents, and where presenting does not
// wait sleeps until the next frame is due. A present said to wait that frames show does not
// (see QUICK_FRAMES_LIMIT) is taken as one that does not, from then on.
void run_steady_pass(StepSchedule& schedule, const SteadyDriver& driver);
