// The real game at the steady pace on a private Xvfb, played twice from outside: once on the
// machine as it is and once slowed down, pinned to one core that a busy competitor shares.
// Right and Up are held for the same wall time in both runs (the balloon flies along the top,
// where nothing is in its way for the first twenty seconds, so every step counts), and the
// distance the game stored as its record is the same within 3 %, and what the game's own steps
// give for that time at 75 steps a second: the pace follows neither the machine nor its load.
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "shell/game_loop.h"
#include "shell/level.h"
#include "shell/messages.h"
#include "shell/steady_pace.h"
#include "shell/world_start.h"
#include "system/random.h"
#include "tests/support/game_fixture.h"
#include "world/game_state.h"

namespace {

using harness::GameFixture;

// How long the keys are held in each run, from the first frame on.
constexpr double HOLD_SECONDS = 16;

// A process that spins on one core until it is killed.
class Competitor {
public:
    explicit Competitor(int core) {
        pid_ = fork();
        if (pid_ != 0) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(core, &set);
        sched_setaffinity(0, sizeof set, &set);
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
    }
    ~Competitor() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ > 0; }

private:
    pid_t pid_;
};

// The last core this process may run on.
int last_allowed_core() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    int last = 0;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) last = c;
    return last;
}

// The distance the game's own steps give after `seconds` at the steady pace with Right and Up
// held and immortal, as the runs fly them.
float steady_distance(double seconds) {
    reset_game_state();
    build_world_without_screen(std::string(SF_SOURCE_DIR) + "/game/see");
    init_messages();
    random_seed(1);
    game.immortal = 1;
    load_level();
    StepSchedule schedule;
    steps_due(schedule, 0);
    steps_due(schedule, 0);
    const int64_t steps = int64_t(seconds * STEPS_PER_SECOND);
    for (int64_t i = 0; i < steps; ++i) {
        FrameInput input{};
        input.steering.right = input.steering.up = balloon_is_steered();
        input.now = game.runStartTime + begin_step(schedule);
        run_world_step(input);
    }
    return game.runAbu;
}

class SteadyPaceRuns : public GameFixture {
protected:
    SteadyPaceRuns() : GameFixture("1024x768x24") {}

    // One run: the game with --steady (pinned to `core` when it is not negative), Right and Up
    // held from its first frame for HOLD_SECONDS, then Escape; the distance it stored, or -1.
    float fly(int core) {
        std::remove(game().settings().c_str());
        const std::vector<std::string> options = {"--steady", "-i", "-w"};
        bool started;
        if (core < 0) {
            started = game().start(options);
        } else {
            std::vector<std::string> args = {"-c", std::to_string(core), game().program()};
            args.insert(args.end(), options.begin(), options.end());
            started = game().start_program("taskset", args);
        }
        if (!started) return -1;
        const unsigned long window = game().wait_window();
        // Looking often: the first frame starts the time the keys are held.
        if (window == 0 || !game().wait_frames(window, 20, 0.01)) return -1;
        desktop().focus(window);
        desktop().key_down("Right");
        desktop().key_down("Up");
        harness::pause_for(HOLD_SECONDS);
        desktop().press(window, "Escape");
        const int exitCode = game().wait_exit(30);
        desktop().key_up("Up");
        desktop().key_up("Right");
        if (exitCode != 0) return -1;
        const std::string saved = harness::read_file(game().settings().string());
        return saved.empty() ? -1 : std::strtof(saved.c_str(), nullptr);
    }
};

TEST_F(SteadyPaceRuns, TheSameWallTimeFliesTheSameDistanceOnASlowedMachine) {
    const float plain = fly(-1);
    ASSERT_GT(plain, 0) << "the plain run stored no distance";
    float slowed;
    {
        const int core = last_allowed_core();
        const Competitor busy(core);
        ASSERT_TRUE(busy.running());
        slowed = fly(core);
    }
    ASSERT_GT(slowed, 0) << "the slowed run stored no distance";
    EXPECT_NEAR(slowed, plain, plain * 0.03);
    // The game's first frame comes a moment before the test sees it, and Escape a moment after
    // the keys were held their time: the runs flew a little longer than they were held.
    const float held = steady_distance(HOLD_SECONDS);
    const float longer = steady_distance(HOLD_SECONDS + 1);
    ASSERT_GT(longer, held + 2) << "the distance grows all the time";
    for (float flown : {plain, slowed}) {
        EXPECT_GE(flown, held * 0.97f) << "as it is " << plain << ", slowed " << slowed;
        EXPECT_LE(flown, longer * 1.03f) << "as it is " << plain << ", slowed " << slowed;
    }
}

}  // namespace
