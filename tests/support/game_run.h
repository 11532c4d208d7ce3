// The real game binary, run from outside as a player runs it: in a game folder of the test's
// own (a copy of the built program beside links to the build's pictures and sounds, so what
// the game writes stays out of the build tree), with an environment the test chooses, on the
// shared X server or a private one, seen through its window and driven with real key presses.
//
// A GameRun starts at most one child at a time; instances that the game starts itself (Shift+F
// starts a new one and ends) are not our children, but they inherit a mark in the environment
// (SF_GAME_RUN, the game folder's path) and are found by it; those of another user (run_as)
// only when the test runs as root, as the tests do. When the GameRun goes, every process with
// its mark that still runs is killed and the folder is removed. Every wait is bounded and
// returns at once when the game has ended, so a test that waits for a window of a game that
// crashed fails at once, never by a timeout.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/command.h"
#include "tests/support/desktop.h"
#include "tests/support/image.h"

namespace harness {

// The title of the game's window.
inline const std::string GAME_TITLE = "Skyfloater: Shift-F for Fullscreen";

// The game's starting environment unless a test changes it: Mesa's software GL, no sound
// device (SDL's dummy audio driver), SDL's own choice of video driver, and DISPLAY set to the
// desktop the game runs on.
class GameRun {
public:
    // Runs on this desktop; its folder's name starts with `prefix`.
    explicit GameRun(Desktop desktop, const std::string& prefix = "sf-game");
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // False when the game folder could not be made; nothing else works then.
    bool ready() const { return !folder_.empty(); }
    const std::filesystem::path& folder() const { return folder_; }
    std::string program() const { return (folder_ / "skyfloater").string(); }
    std::filesystem::path settings() const { return folder_ / "balloon.sav"; }
    const Desktop& desktop() const { return desktop_; }

    // Changes to the environment of every later start (see Environment). `without_display`
    // starts the game with no DISPLAY at all.
    Environment& env() { return env_; }
    void without_display() { env_.unset("DISPLAY"); }
    // Later starts run the program as this user and group, with no other groups (through
    // setpriv), as a player without root's rights would. The test keeps its own user, so it
    // can still look at and remove whatever the game wrote. The game folder is opened to every
    // user for reading and running (not writing), with its own copy of the pictures and
    // sounds, since that user may not reach the build tree, and so is the leak-suppressions
    // file LSAN_OPTIONS names in a sanitizer build; false when that failed, and later starts
    // then fail too.
    [[nodiscard]] bool run_as(int uid, int gid);

    // Starts the folder's program (or another program file, e.g. an installed copy) with the
    // arguments, in the game folder as its working directory. Its standard output and error
    // go to files that output() and error_output() read. A child that is still running is
    // killed first. False when it could not be started.
    bool start(const std::vector<std::string>& args = {});
    bool start_program(const std::string& program, const std::vector<std::string>& args = {});

    // The process id of the child started last; -1 once it has ended and was reaped.
    pid_t pid() const { return child_; }
    // True while the child started last runs.
    bool running();
    // Waits up to `seconds` for the child to end: its exit code, 128 + the signal that ended
    // it, or -1 when it still runs. Asking again after it ended gives the same answer. A child
    // that ended in LeakSanitizer's own tracer crash (sanitizer builds) ends the test process
    // at once with that message, for the sanitizer job to run the test again.
    int wait_exit(double seconds = 20);
    // Sends the signal to the child (nothing once it has ended).
    void signal(int number);

    // The processes this GameRun started and whatever they started in turn, ours or not, with
    // their arguments (argument 0 left out). A process the game forked (SDL shows each
    // message box from one) counts too; zombies do not.
    struct Instance {
        pid_t pid;
        std::vector<std::string> args;
    };
    std::vector<Instance> instances() const;
    // Waits until exactly one instance runs and its arguments are `args`; its pid, or 0.
    pid_t wait_instance(const std::vector<std::string>& args, double seconds = 20);
    // Waits until no instance runs any more; false when one still does.
    bool wait_all_gone(double seconds = 20);

    // The viewable window of the child, or of the instance `pid`, waiting up to `seconds`;
    // 0 when none showed, at once when that process ended. The limits are generous: a game on a
    // machine busy with other tests can take many seconds to show its window.
    unsigned long wait_window(double seconds = 60);
    unsigned long wait_window_of(pid_t pid, double seconds = 60);
    // Waits until the window shows frames: the black frame of the loading time has gone from
    // its top right corner, pixel (600, 20) (keys pressed while loading are never seen held).
    // False when the game ended, the window is narrower than 601 pixels or nothing showed in
    // time. Looks every `interval` seconds.
    bool wait_frames(unsigned long window, double seconds = 60, double interval = 0.1);
    // Starts the folder's program with the arguments and waits for its window and its first
    // frames, up to `seconds` for each: the window's id, or 0 when the game did not start,
    // ended or showed nothing in time.
    unsigned long start_playing(const std::vector<std::string>& args = {}, double seconds = 60);
    // Captures the window until one frame satisfies `done`, every `interval` seconds; returns
    // the last capture (check it with `done` again). Stops at once when the game has ended.
    template <class Done>
    Image capture_until(unsigned long window, Done done, double seconds = 20,
                        double interval = 0.1);

    // Presses keys until the set of running instances changes (a frame of a busy machine can
    // miss a short press); false when nothing changed after three presses.
    bool press_until_instances_change(unsigned long window, const std::string& chord);

    std::string output() const { return read_file(stdout_); }
    std::string error_output() const { return read_file(stderr_); }

    // Ends every instance still running (SIGKILL) and reaps our child.
    void kill_all();

private:
    bool any_alive();
    void end_on_tracer_crash();

    Desktop desktop_;
    Environment env_;
    std::filesystem::path folder_;
    std::pair<int, int> user_{-1, -1};  // uid and gid to run as; -1: the test's own
    std::string stdout_, stderr_;
    pid_t child_ = -1;
    int exitStatus_ = -1;  // how the last child ended, once reaped
};

template <class Done>
Image GameRun::capture_until(unsigned long window, Done done, double seconds, double interval) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        Image shown = desktop_.capture(window);
        if (!shown.empty() && done(shown)) return shown;
        if (!any_alive() || std::chrono::steady_clock::now() >= end) return shown;
        pause_for(interval);
    }
}

}  // namespace harness
