// The real game at the steady pace on a private Xvfb, played twice from outside: once on the
// machine as it is and once slowed down, pinned to one core that a busy competitor shares.
// Right and Up are held in both runs from the first frames on (the balloon flies along the top,
// where nothing is in its way for the first twenty seconds, so every step counts). How long they
// were held is what the game itself saw: the clock readings of the first and the last step its
// recording of the run shows them steering (the intro over), a clock that follows the real one
// also where time is dropped. The distance
// the game stored as its record is, in both runs, within 3 % of what 75 steps a second give for
// that time: the pace follows neither the machine nor its load. Taking the time from the game
// keeps out how late the keys reach it through the X server when the machine is busy.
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
#include "shell/replay_file.h"
#include "shell/steady_pace.h"
#include "shell/world_start.h"
#include "system/random.h"
#include "tests/support/game_fixture.h"
#include "world/game_state.h"

namespace {

using harness::GameFixture;

// How long the keys are held in each run, from the first frames on.
constexpr double HOLD_SECONDS = 14;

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

// The distance the game's own steps give at the steady pace, immortal, with Right and Up held
// from the start for `held` steps that steer the balloon (the intro's steps do not) and then
// `after` steps without keys.
float steady_distance(int64_t held, int64_t after) {
    reset_game_state();
    build_world_without_screen(std::string(SF_SOURCE_DIR) + "/game/see");
    init_messages();
    random_seed(1);
    game.immortal = 1;
    load_level();
    StepSchedule schedule;
    steps_due(schedule, 0);
    steps_due(schedule, 0);
    for (int64_t steered = 0; steered < held || after-- > 0;) {
        FrameInput input{};
        if (steered < held && balloon_is_steered()) {
            input.steering.right = input.steering.up = true;
            ++steered;
        }
        input.now = game.runStartTime + begin_step(schedule);
        run_world_step(input);
    }
    return game.runAbu;
}

// One run as the game saw it.
struct Flight {
    float distance = -1;  // the distance it stored
    int64_t held = 0;     // steps from the first to the last one with them held
    int64_t after = 0;    // steps after that
    int64_t heldMs = 0;   // the clock from the first of those steps to one step past the last
};

// Reads the game's recording of its last run; false when it has none or the keys were never
// seen held.
bool read_flight(const std::string& path, Flight* flight) {
    ReplayFile replay;
    std::string error;
    if (!parse_replay(harness::read_file(path), "", &replay, &error)) {
        ADD_FAILURE() << path << ": " << error;
        return false;
    }
    ReplayStreamReader reader(replay.stream, replay.start.now);
    ReplayRecord record;
    int64_t step = 0, first = -1, last = -1;
    int32_t firstNow = 0, lastNow = 0;
    while (reader.next(&record) == 1) {
        if (record.kind != RECORD_STEP) continue;
        if (record.input.steering.right && record.input.steering.up) {
            if (first < 0) {
                first = step;
                firstNow = record.input.now;
            }
            last = step;
            lastNow = record.input.now;
        }
        ++step;
    }
    if (first < 0) return false;
    flight->held = last - first + 1;
    flight->after = step - last - 1;
    // The clock wraps as a 32-bit millisecond count; the difference does not.
    flight->heldMs =
        int64_t(uint32_t(lastNow) - uint32_t(firstNow)) + int64_t(1000 / STEPS_PER_SECOND);
    return true;
}

class SteadyPaceRuns : public GameFixture {
protected:
    SteadyPaceRuns() : GameFixture("1024x768x24") {}

    // One run: the game with --steady (pinned to `core` when it is not negative), Right and Up
    // held from its first frames for HOLD_SECONDS, then Escape; what the game saw of it.
    Flight fly(int core) {
        Flight flight;
        std::remove(game().settings().c_str());
        const std::string replay = (game().folder() / "last.replay").string();
        std::remove(replay.c_str());
        const std::vector<std::string> options = {"--steady", "-i", "-w"};
        bool started;
        if (core < 0) {
            started = game().start(options);
        } else {
            std::vector<std::string> args = {"-c", std::to_string(core), game().program()};
            args.insert(args.end(), options.begin(), options.end());
            started = game().start_program("taskset", args);
        }
        if (!started) return flight;
        const unsigned long window = game().wait_window();
        if (window == 0 || !game().wait_frames(window, 20, 0.01)) return flight;
        desktop().focus(window);
        desktop().key_down("Right");
        desktop().key_down("Up");
        harness::pause_for(HOLD_SECONDS);
        desktop().key_up("Up");
        desktop().key_up("Right");
        desktop().press(window, "Escape");
        const int exitCode = game().wait_exit(30);
        if (exitCode != 0) return flight;
        const std::string saved = harness::read_file(game().settings().string());
        if (saved.empty() || !read_flight(replay, &flight)) return flight;
        flight.distance = std::strtof(saved.c_str(), nullptr);
        return flight;
    }
};

TEST_F(SteadyPaceRuns, TheSameWallTimeFliesTheSameDistanceOnASlowedMachine) {
    const Flight plain = fly(-1);
    ASSERT_GT(plain.distance, 0) << "the plain run stored no distance";
    Flight slowed;
    {
        const int core = last_allowed_core();
        const Competitor busy(core);
        ASSERT_TRUE(busy.running());
        slowed = fly(core);
    }
    ASSERT_GT(slowed.distance, 0) << "the slowed run stored no distance";
    // What 75 steps a second fly in the time each run's keys steered the balloon, with the
    // steps after the hold as the run had them.
    double share[2];
    int run = 0;
    for (const Flight& flown : {plain, slowed}) {
        const char* name = run == 0 ? "as it is" : "slowed";
        ASSERT_GT(flown.heldMs, HOLD_SECONDS * 1000 / 2) << name;
        const int64_t due = (flown.heldMs * STEPS_PER_SECOND + 500) / 1000;
        const float expected = steady_distance(due, flown.after);
        // A tenth fewer steps would fly noticeably less than the tolerance allows.
        const float shorter = steady_distance(due * 9 / 10, flown.after);
        ASSERT_LT(shorter, expected * 0.97f) << "the distance grows all the time";
        EXPECT_NEAR(flown.distance, expected, expected * 0.03)
            << name << ": " << flown.held << " steps held in " << flown.heldMs << " ms";
        share[run++] = flown.distance / expected;
    }
    // The same time held flies the same distance on either machine.
    EXPECT_NEAR(share[1], share[0], 0.03)
        << "as it is " << plain.distance << " in " << plain.heldMs << " ms, slowed "
        << slowed.distance << " in " << slowed.heldMs << " ms";
}

}  // namespace
