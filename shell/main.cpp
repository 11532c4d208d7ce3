// Skyfloater: steer a balloon over an endless landscape and shoot what is in your way.
#include "shell/game_loop.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    start_game(argc, argv);
    run_frame_loop();
    end_game();
}
