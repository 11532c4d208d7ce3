// Plays the real game for a while as a player would, on a private X server, with its sound
// written to a file by SDL's disk audio driver: the balloon is steered up and down and side to
// side, fires in bursts, and a new run is started with R whenever a run has ended. The sound
// file is raw signed 16-bit little-endian stereo at 44100 Hz, the game's output format.
//
// Usage: scripted_play <seconds of play> <sound file> [game arguments...]
// Prints how many runs were played; exits 1 when the game could not be played to the end.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/x_server.h"

namespace {

// The balloon's colour, one that nothing else in the game shows ("-c" reads blue, green,
// red): its lit side is (18, 254, 60).
constexpr const char* BALLOON_OPTION = "3CFE12";
constexpr harness::Rgb LIT{0x12, 0xFE, 0x3C};

// The keys the script holds, by the part of an eight-second round it is in.
struct Step {
    double until;  // seconds into the round
    const char* steer;
};
constexpr Step ROUND[] = {{2, "Up"}, {4, "Down"}, {5, "Right"}, {6, "Left"}, {8, "Down"}};
constexpr double ROUND_SECONDS = 8;

const char* steering_at(double t) {
    const double inRound = t - ROUND_SECONDS * int(t / ROUND_SECONDS);
    for (const Step& s : ROUND)
        if (inRound < s.until) return s.steer;
    return ROUND[0].steer;
}

int fail(const std::string& why, const harness::GameRun& game) {
    std::fprintf(stderr, "scripted_play: %s\n%s", why.c_str(), game.error_output().c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <seconds of play> <sound file> [game arguments...]\n",
                     argv[0]);
        return 2;
    }
    const double seconds = std::atof(argv[1]);
    const std::string soundFile = argv[2];
    std::vector<std::string> args{"-w", "-c", BALLOON_OPTION};
    for (int i = 3; i < argc; ++i) args.emplace_back(argv[i]);

    harness::XServer server("1024x768x24");
    if (!server.start()) {
        std::fprintf(stderr, "scripted_play: Xvfb could not be started\n");
        return 1;
    }
    const harness::Desktop desktop = server.desktop();
    harness::GameRun game(desktop, "sf-scripted-play");
    if (!game.ready()) return fail("no game folder", game);
    game.env().set("SDL_AUDIODRIVER", "disk").set("SDL_DISKAUDIOFILE", soundFile);
    if (!game.start(args)) return fail("the game did not start", game);
    const unsigned long window = game.wait_window(30);
    if (window == 0 || !game.wait_frames(window, 30)) return fail("no game window", game);
    if (!desktop.focus(window)) return fail("the window took no focus", game);

    int runs = 1, goneChecks = 0;
    std::string held;
    bool firing = false;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t >= seconds) break;
        if (!game.running()) return fail("the game ended by itself", game);
        // Steering: one arrow at a time, changed as the round goes on.
        const std::string steer = steering_at(t);
        if (steer != held) {
            if (!held.empty()) desktop.key_up(held);
            desktop.key_down(steer);
            held = steer;
        }
        // Fire for half of every second.
        const bool fire = t - int(t) < 0.5;
        if (fire != firing) {
            fire ? desktop.key_down("Control_L") : desktop.key_up("Control_L");
            firing = fire;
        }
        // A run has ended when the balloon has been gone from a few looks in a row (outside
        // the intro's white sky): start the next one.
        const harness::Image shown = desktop.capture(window);
        if (!shown.empty()) {
            const bool gone =
                shown.count(LIT, {}, 7) == 0 && !(shown.at(600, 10) == harness::Rgb{255, 255, 255});
            goneChecks = gone ? goneChecks + 1 : 0;
            if (goneChecks >= 3) {
                desktop.press(window, "r", 0.15);
                goneChecks = 0;
                ++runs;
            }
        }
        harness::pause_for(0.2);
    }
    if (!held.empty()) desktop.key_up(held);
    if (firing) desktop.key_up("Control_L");
    desktop.press(window, "Escape", 0.3);
    const int status = game.wait_exit(30);
    if (status != 0) return fail("the game did not end with 0 but " + std::to_string(status), game);
    std::printf("runs %d\n", runs);
    return 0;
}
