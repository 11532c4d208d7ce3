// A fake display for the steady pace, for its tests and benchmarks: the game's own steady frame
// (run_steady_frame) and pass (run_steady_pass) on a clock in microseconds that only this host
// moves on, with a present that waits for the refresh of a display of `rate` Hz (0: presenting
// never waits), drawing that costs `drawUs` a frame and `stepUs` more for every step, and one
// stall of `stallUs` at `stallAtUs`. It notes every frame's steps and picture weight.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/game_loop.h"
#include "shell/steady_pace.h"
#include "world/picture_blend.h"

namespace harness {

struct FakePaceHost {
    static constexpr int64_t SECOND = 1000000;

    int64_t now = 0;
    int rate = 0;
    // The driver says presenting waits even with rate 0, as a driver that ignores the swap
    // interval it accepted does.
    bool claimsToWait = false;
    int64_t drawUs = 1500;
    int64_t stepUs = 0;
    int64_t stallAtUs = -1, stallUs = 0;
    int64_t slept = 0;
    std::vector<int> steps;
    std::vector<float> weights;

    // The host the driver's function pointers reach.
    static FakePaceHost& current() {
        static FakePaceHost host;
        return host;
    }

    static SteadyDriver driver() {
        return {.clock_us = [] { return current().now; },
                .run_frame = frame,
                .present = present,
                .sleep_us =
                    [](int64_t us) {
                        current().slept += us;
                        current().now += us;
                    },
                .presentWaits = current().rate != 0 || current().claimsToWait};
    }

    // Display frames until this host's clock has run `seconds` on; the steps run meanwhile.
    static int64_t play(StepSchedule& schedule, double seconds) {
        const SteadyDriver d = driver();
        const int64_t end = current().now + int64_t(seconds * SECOND);
        const int64_t before = schedule.stepsDone - schedule.stepsDropped;
        while (current().now < end) run_steady_pass(schedule, d);
        return schedule.stepsDone - schedule.stepsDropped - before;
    }

private:
    static void frame(StepSchedule& schedule, int64_t nowUs) {
        FakePaceHost& h = current();
        const int64_t before = schedule.stepsDone - schedule.stepsDropped;
        run_steady_frame(schedule, nowUs);
        const int ran = int(schedule.stepsDone - schedule.stepsDropped - before);
        h.steps.push_back(ran);
        h.weights.push_back(blend_weight());
        h.now += h.drawUs + ran * h.stepUs;
    }

    static void present() {
        FakePaceHost& h = current();
        if (h.stallAtUs >= 0 && h.now >= h.stallAtUs) {
            h.now += h.stallUs;
            h.stallAtUs = -1;
        }
        if (h.rate == 0) return;
        // The display's next refresh.
        const int64_t refresh = h.now * h.rate / SECOND + 1;
        h.now = (refresh * SECOND + h.rate - 1) / h.rate;
    }
};

}  // namespace harness
