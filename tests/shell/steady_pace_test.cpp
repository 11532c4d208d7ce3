// The steady pace driven by a fake clock: the game's own steady frame (the real world steps,
// keys and drawing, with no screen to draw on) and the desktop's pass, with a present that waits
// for the refresh of a 60, 75, 144 or 240 Hz display, or one that never waits. Whatever the
// display does, the world takes 75 steps a second, a stall is caught up by a few steps and its
// time dropped, and every picture lies between the last two steps.
#include "shell/steady_pace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "shell/game_loop.h"
#include "shell/level.h"
#include "tests/support/fake_pace_host.h"
#include "tests/support/world_fixture.h"
#include "world/picture_blend.h"

namespace {

using harness::FakePaceHost;

constexpr int64_t SECOND = FakePaceHost::SECOND;
FakePaceHost& host = FakePaceHost::current();

class SteadyPace : public RealWorld {
protected:
    void SetUp() override {
        RealWorld::SetUp();
        game.audioAvailable = 0;
        load_level();
        forget_step_start();
        host = FakePaceHost{};
        // Some way into the program clock, as a started game is.
        host.now = 2'345'678;
        game.runStartTime = int32_t(host.now / 1000);
    }
    void TearDown() override {
        forget_step_start();
        set_blend_weight(1);
        RealWorld::TearDown();
    }

    static int64_t play(StepSchedule& schedule, double seconds) {
        return FakePaceHost::play(schedule, seconds);
    }
};

TEST_F(SteadyPace, SeventyFiveStepsASecondOnEveryDisplay) {
    struct Case {
        int rate;    // display refreshes a second; 0: presenting never waits
        int fewest;  // steps a frame runs, once started
        int most;
        bool everyStep;  // every frame shows exactly one step's picture
    } cases[] = {{60, 1, 2, false},
                 {75, 1, 1, true},
                 {144, 0, 1, false},
                 {240, 0, 1, false},
                 {0, 1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        SetUp();
        host.rate = c.rate;
        StepSchedule schedule;
        const int64_t steps = play(schedule, 20);
        EXPECT_NEAR(double(steps), 20.0 * STEPS_PER_SECOND, 20.0 * STEPS_PER_SECOND * 0.01);
        EXPECT_EQ(schedule.stepsDropped, 0);
        // The world's clock went with the steps: 1000 / 75 ms each, never drifting.
        EXPECT_EQ(game.now, step_clock_ms(schedule, schedule.stepsDone));
        EXPECT_NEAR(double(game.now - step_clock_ms(schedule, 0)),
                    double(steps) * 1000.0 / STEPS_PER_SECOND, 1.0);
        // Frames come at the display's rate; with nothing to wait for, one per step.
        const double frames = double(host.steps.size());
        EXPECT_NEAR(frames, 20.0 * (c.rate ? c.rate : STEPS_PER_SECOND), 20.0 * 2);
        if (c.rate == 0) {
            EXPECT_GT(host.slept, 15 * SECOND) << "sleeps instead of spinning";
        } else {
            EXPECT_EQ(host.slept, 0);
        }
        const auto [fewest, most] = std::minmax_element(host.steps.begin() + 2, host.steps.end());
        EXPECT_EQ(*fewest, c.fewest);
        EXPECT_EQ(*most, c.most);
        for (float w : host.weights) {
            ASSERT_GE(w, 0.0f);
            ASSERT_LE(w, 1.0f);
            if (c.everyStep) {
                ASSERT_EQ(w, 1.0f);
            }
        }
        // Between steps the pictures move on: weights other than 1 where frames and steps
        // do not coincide.
        if (!c.everyStep) {
            EXPECT_GT(std::count_if(host.weights.begin(), host.weights.end(),
                                    [](float w) { return w > 0.1f && w < 0.9f; }),
                      int(frames / 4));
        }
    }
}

TEST_F(SteadyPace, APresentThatSaysItWaitsButDoesNotIsFoundOutAndSleptAfter) {
    host.rate = 0;
    host.claimsToWait = true;
    host.drawUs = 500;
    StepSchedule schedule;
    const int64_t steps = play(schedule, 20);
    EXPECT_NEAR(double(steps), 20.0 * STEPS_PER_SECOND, 20.0 * STEPS_PER_SECOND * 0.01);
    EXPECT_TRUE(schedule.presentDoesNotWait);
    // A few quick frames, then one per step.
    EXPECT_LT(host.steps.size(), size_t(20 * STEPS_PER_SECOND + 2 * QUICK_FRAMES_LIMIT));
    EXPECT_GT(host.slept, 15 * SECOND);
}

TEST_F(SteadyPace, AStallIsCaughtUpByAFewStepsAndItsTimeDropped) {
    host.rate = 60;
    host.stallAtUs = host.now + 5 * SECOND;
    host.stallUs = 500000;
    StepSchedule schedule;
    const int32_t startMs = int32_t(host.now / 1000);
    const int64_t steps = play(schedule, 10);
    EXPECT_LE(*std::max_element(host.steps.begin(), host.steps.end()), MAX_CATCH_UP_STEPS);
    // The frame after the stall ran the most a frame may; the rest of the half second is gone.
    EXPECT_EQ(std::count(host.steps.begin(), host.steps.end(), MAX_CATCH_UP_STEPS), 1);
    EXPECT_NEAR(double(schedule.stepsDropped), 0.5 * STEPS_PER_SECOND - MAX_CATCH_UP_STEPS, 2);
    EXPECT_NEAR(double(steps), 10.0 * STEPS_PER_SECOND - double(schedule.stepsDropped), 2);
    // The world's clock jumped with the real one: timers, the beat and the music agree.
    EXPECT_NEAR(double(game.now - startMs), double(host.now / 1000 - startMs), 2 * 1000.0 / 75);
}

TEST_F(SteadyPace, AWorldSlowerThanItsStepsNeverSpirals) {
    // Every step costs 30 ms of a 13.3 ms step: each frame runs the most it may, drops the
    // rest, and frames keep coming at the same length instead of growing.
    host.rate = 0;
    host.stepUs = 30000;
    StepSchedule schedule;
    play(schedule, 40);
    ASSERT_GT(host.steps.size(), 50u);
    EXPECT_LE(*std::max_element(host.steps.begin(), host.steps.end()), MAX_CATCH_UP_STEPS);
    for (size_t i = 10; i < host.steps.size(); ++i) ASSERT_EQ(host.steps[i], MAX_CATCH_UP_STEPS);
    EXPECT_GT(schedule.stepsDropped, 0);
}

TEST_F(SteadyPace, PicturesBetweenStepsMoveEvenlyAtSixtyAndAHundredAndFortyFourHertz) {
    // Once the view scrolls at its full speed, each frame's view moves on by the same amount;
    // the last step's own view would move on by one step, two steps or none. Nothing is in the
    // balloon's way, so no touch throws the view back.
    for (int rate : {60, 144}) {
        SCOPED_TRACE(rate);
        SetUp();
        game.worldObjects.clear();
        game.spawnThresholdX = 1e9f;
        host.rate = rate;
        StepSchedule schedule;
        play(schedule, 12);
        const SteadyDriver driver = FakePaceHost::driver();
        std::vector<float> drawn, lastStep;
        for (int frame = 0; frame < 3 * rate; ++frame) {
            run_steady_pass(schedule, driver);
            drawn.push_back(drawn_camera_x());
            lastStep.push_back(game.cameraX);
        }
        auto spread = [](const std::vector<float>& x) {
            std::vector<float> moves;
            for (size_t i = 1; i < x.size(); ++i) moves.push_back(x[i] - x[i - 1]);
            const auto [least, most] = std::minmax_element(moves.begin(), moves.end());
            float mean = 0;
            for (float m : moves) mean += m / float(moves.size());
            return (*most - *least) / mean;
        };
        EXPECT_LT(spread(drawn), 0.03f);
        EXPECT_GT(spread(lastStep), 0.75f);
    }
}

TEST_F(SteadyPace, TheWorldIsTheSameWhateverTheDisplayRate) {
    // The state after each step count the frames reached, at 60 and at 240 Hz: the same steps
    // with the same clock make the same world, however many pictures were drawn between them.
    auto states = [&](int rate) {
        SetUp();
        random_seed(99);
        host.rate = rate;
        host.now = 2'345'678;
        StepSchedule schedule;
        std::map<int64_t, std::vector<float>> byStep;
        const SteadyDriver driver = FakePaceHost::driver();
        while (schedule.stepsDone < 3000) {
            run_steady_pass(schedule, driver);
            std::vector<float> s = {game.cameraX,
                                    game.balloonWorldX,
                                    game.balloonWorldY,
                                    float(game.now),
                                    float(game.worldObjects.count()),
                                    float(game.worldObjects.current_index()),
                                    float(game.hudTextY),
                                    float(game.messageShown)};
            for (const BackdropBlock& b : game.backdropBlocks.items()) s.push_back(b.x);
            byStep[schedule.stepsDone] = s;
        }
        return byStep;
    };
    const auto slow = states(60), fast = states(240);
    int compared = 0;
    for (const auto& [step, state] : slow) {
        const auto other = fast.find(step);
        if (other == fast.end()) continue;
        ASSERT_EQ(state, other->second) << "step " << step;
        ++compared;
    }
    EXPECT_GT(compared, 2000);
}

}  // namespace
