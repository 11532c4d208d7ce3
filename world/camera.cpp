#include "world/camera.h"

#include <cmath>

#include "world/game_state.h"
#include "world/spawner.h"

float wanted_scroll_speed(float balloonWorldX) {
    if (!(balloonWorldX > 0)) return 1;  // log10 is -infinity at 0 and undefined below
    return std::trunc(std::log10(balloonWorldX)) + 1;
}

void update_camera() {
    game.wantedScrollSpeed = wanted_scroll_speed(game.balloonWorldX);
    if (game.gameOver == 0 && (game.intro == 0 || game.now - game.runStartTime > 2500)) {
        game.scrollSpeed += (game.wantedScrollSpeed - game.scrollSpeed) * 0.02f;
        game.cameraTargetX += game.scrollSpeed;
    }
    game.cameraX += (game.cameraTargetX - game.cameraX) * 0.1f;
    if (game.cameraX > game.spawnThresholdX) spawn_wave();
}
