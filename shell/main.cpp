// Skyfloater: steer a balloon over an endless landscape and shoot what is in your way.
#include <cstdio>

#include "shell/game_loop.h"
#include "shell/options.h"
#include "shell/quit.h"
#include "shell/replay_player.h"
#include "shell/replay_recorder.h"
#include "shell/replay_run.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "system/program.h"
#include "system/quit_signals.h"

namespace {

// --replay and --verify name their file relative to the folder the game was started in, so it
// is read before start-up moves to the data folder.
int replay_usage_error(const ReplayRequest& request) {
    std::fprintf(stderr, "Skyfloater: %s needs the name of a replay file (see --help)\n",
                 request.kind == ReplayRequest::WATCH ? "--replay" : "--verify");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer without starting anything, so they work without a display.
    set_program_arguments(argc, argv);
    if (answer_information_request()) return 0;

    const ReplayRequest replay = replay_request();
    if (replay.missingFile) return replay_usage_error(replay);
    if (replay.kind == ReplayRequest::VERIFY) return verify_replay_file(replay.file);
    ReplayFile watched;
    if (replay.kind == ReplayRequest::WATCH) {
        const std::string error = load_replay_file(replay.file, &watched);
        if (!error.empty()) {
            std::fprintf(stderr, "Skyfloater: replay %s: %s\n",
                         printable_parameter(replay.file).c_str(), error.c_str());
            return 2;
        }
    }

    // From here SIGTERM, SIGINT and SIGHUP end the game through its quit path.
    watch_quit_signals();
    start_game(argc, argv);
    if (replay.kind == ReplayRequest::WATCH) {
        // Watching changes nothing the player keeps: the settings are left as they are.
        reset_settings_state();
        std::string error;
        // Checked against the world before the window opened; a start that still does not fit
        // the world as the open game built it is refused as such.
        if (play_replay(watched, &error) == WATCH_REFUSED) {
            std::fprintf(stderr, "Skyfloater: replay %s: %s\n",
                         printable_parameter(replay.file).c_str(), error.c_str());
            quit_game_with_status(2);
        }
        end_game();
    }
    begin_run_recording(game_pace());
    // The frame loop, then the quit path; in a browser one pass per display frame.
    run_main_loop(run_loop_pass, end_game);
}
