#include "shell/steady_pace.h"

#include <algorithm>

namespace {

constexpr int64_t US_PER_SECOND = 1000000;
// Times are reckoned in whole numbers: microseconds since the origin times STEPS_PER_SECOND times
// PARTS count steps in units of 1 / (US_PER_SECOND x PARTS) of a step, so the tolerance of
// 1 / PARTS of a step is exactly US_PER_SECOND of them, and step times never drift.
constexpr int64_t PARTS = STEP_TOLERANCE_PARTS;

int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b) {
    return -floor_div(-a, b);
}

// Microseconds from the origin to step k's time, rounded down / up.
int64_t offset_floor_us(int64_t k) {
    return floor_div(k * US_PER_SECOND, STEPS_PER_SECOND);
}
int64_t offset_ceil_us(int64_t k) {
    return ceil_div(k * US_PER_SECOND, STEPS_PER_SECOND);
}

}  // namespace

int steps_due(StepSchedule& schedule, int64_t nowUs) {
    if (!schedule.primed) {
        schedule.primed = true;
        return 0;
    }
    if (!schedule.started) {
        schedule = StepSchedule{.primed = true, .started = true, .originUs = nowUs};
        return 0;
    }
    // The last step a picture at this reading needs: the first one at or after the reading,
    // less the tolerance (a reading a hair past a step's time is still that step's picture).
    const int64_t sincePartsStep = (nowUs - schedule.originUs) * STEPS_PER_SECOND * PARTS;
    const int64_t target =
        std::max<int64_t>(0, ceil_div(sincePartsStep - US_PER_SECOND, US_PER_SECOND * PARTS));
    const int64_t due = target - schedule.stepsDone;
    if (due <= 0) return 0;
    if (due > MAX_CATCH_UP_STEPS) {
        // A stall: the time of all but the last few steps goes.
        schedule.stepsDropped += due - MAX_CATCH_UP_STEPS;
        schedule.stepsDone = target - MAX_CATCH_UP_STEPS;
        return MAX_CATCH_UP_STEPS;
    }
    return int(due);
}

int32_t begin_step(StepSchedule& schedule) {
    schedule.stepsDone += 1;
    return step_clock_ms(schedule, schedule.stepsDone);
}

int32_t step_clock_ms(const StepSchedule& schedule, int64_t step) {
    const int64_t us = schedule.originUs + offset_floor_us(step);
    return int32_t(uint32_t(uint64_t(floor_div(us, 1000))));
}

int64_t step_time_us(const StepSchedule& schedule, int64_t step) {
    return schedule.originUs + offset_ceil_us(step);
}

float picture_weight(const StepSchedule& schedule, int64_t nowUs) {
    if (!schedule.started) return 1;
    // The reading in steps since the origin, against the step before the last one.
    const double steps =
        double(nowUs - schedule.originUs) * STEPS_PER_SECOND / double(US_PER_SECOND);
    const double weight = steps - double(schedule.stepsDone - 1);
    if (weight >= 1 - 1.0 / PARTS) return 1;
    return float(std::max(weight, 0.0));
}

void run_steady_pass(StepSchedule& schedule, const SteadyDriver& driver) {
    const int64_t start = driver.clock_us();
    const bool quick =
        schedule.lastFrameUs >= 0 && start - schedule.lastFrameUs < QUICKEST_REFRESH_US;
    schedule.quickFrames = quick ? schedule.quickFrames + 1 : 0;
    if (schedule.quickFrames >= QUICK_FRAMES_LIMIT) schedule.presentDoesNotWait = true;
    schedule.lastFrameUs = start;
    driver.run_frame(schedule, start);
    driver.present();
    if (driver.presentWaits && !schedule.presentDoesNotWait) return;
    const int64_t wait = next_frame_due_us(schedule, start) - driver.clock_us();
    if (wait > 0) driver.sleep_us(wait);
}

int64_t next_frame_due_us(const StepSchedule& schedule, int64_t nowUs) {
    if (!schedule.started) return nowUs;
    // The first step whose time lies beyond the reading and its tolerance.
    const int64_t sincePartsStep = (nowUs - schedule.originUs) * STEPS_PER_SECOND * PARTS;
    const int64_t next = floor_div(sincePartsStep + US_PER_SECOND, US_PER_SECOND * PARTS) + 1;
    return std::max(step_time_us(schedule, next), nowUs + 1);
}
