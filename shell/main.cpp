// Skyfloater: steer a balloon over an endless landscape and shoot what is in your way.
#include "shell/game_loop.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "system/program.h"
#include "system/quit_signals.h"

int main(int argc, char** argv) {
    // --help and --version answer without starting anything, so they work without a display.
    set_program_arguments(argc, argv);
    if (answer_information_request()) return 0;
    // From here SIGTERM, SIGINT and SIGHUP end the game through its quit path.
    watch_quit_signals();
    start_game(argc, argv);
    run_frame_loop();
    end_game();
}
